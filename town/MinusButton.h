#pragma once

#include "engine/Component.h"
#include "engine/Widgets.h"

// The sell dialog's minus button: one minus step per frame while it is held.
class MinusButton : public engine::ComponentOf<MinusButton>, public engine::PointerHandler {
 public:
  static constexpr const char* kType = "MinusButton";

  bool check = false;
  engine::GameObject* gameManager = nullptr;
  engine::GameObject* sfxManager = nullptr;

  void OnPointerDown() override;
  void OnPointerUp() override;
  void Update() override;
};
