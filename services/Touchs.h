#pragma once

#include "engine/Component.h"

namespace engine {
class GameObject;
}

// The town map's zoom: a factor in single precision, stepped by a two-finger pinch and by
// the held zoom buttons, written to the map content's scale as (x, x, 0).
class Touchs : public engine::ComponentOf<Touchs> {
 public:
  static constexpr const char* kType = "Touchs";

  Touchs();

  engine::GameObject* content = nullptr;
  float x = 1;
  float first = 0;
  float last = 0;

  void Start() override;
  void Update() override;

  void ZoomIn();
  void ZoomOut();
  void touchZoom();

 private:
  void Apply();
};
