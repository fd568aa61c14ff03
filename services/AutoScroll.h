#pragma once

#include "engine/Component.h"

namespace engine {
class GameObject;
}

// Moves one decoration steadily upwards, one unit per fixed step, without end; the scene
// gives it an object whose endless rise harms nothing.
class AutoScroll : public engine::ComponentOf<AutoScroll> {
 public:
  static constexpr const char* kType = "AutoScroll";
  engine::GameObject* content = nullptr;
  void Wires(engine::WireCheck& check) const override;
  void FixedUpdate() override;
};
