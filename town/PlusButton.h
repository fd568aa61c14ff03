#pragma once

#include "engine/Component.h"
#include "engine/Widgets.h"

// The sell dialog's plus button: one plus step per frame while it is held.
class PlusButton : public engine::ComponentOf<PlusButton>, public engine::PointerHandler {
 public:
  static constexpr const char* kType = "PlusButton";

  bool check = false;
  engine::GameObject* gameManager = nullptr;
  engine::GameObject* sfxManager = nullptr;

  void OnPointerDown() override;
  void OnPointerUp() override;
  void Update() override;
};
