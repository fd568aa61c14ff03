#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Widgets.h"
#include "engine/Wires.h"
#include "services/MapZoom.h"

// A zoom button of the town screen: one zoom step per frame while it is held, through the
// central object's `Touchs`. `T::Step` says which way.
template <class T>
class HeldZoomButton : public engine::ComponentOf<T>, public engine::PointerHandler {
 public:
  bool check = false;
  engine::GameObject* gameManager = nullptr;

  void Wires(engine::WireCheck& wires) const override { wires("gameManager", gameManager); }
  void OnPointerDown() override { check = true; }
  void OnPointerUp() override { check = false; }
  void Update() override {
    if (!check) return;
    if (auto* touchs = gameManager->GetComponent<MapZoom>()) T::Step(*touchs);
  }
};
