#pragma once

#include "core/EffectSounds.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Widgets.h"
#include "engine/Wires.h"
#include "town/Sells.h"

// A quantity button of the sell dialog: a light click when pressed, then one step of
// the held quantity per frame while it is held. `T::Step` says which way.
template <class T>
class HeldSellButton : public engine::ComponentOf<T>, public engine::PointerHandler {
 public:
  bool check = false;
  engine::GameObject* gameManager = nullptr;

  void Wires(engine::WireCheck& wires) const override { wires("gameManager", gameManager); }
  void OnPointerDown() override {
    if (auto* sells = gameManager->GetComponent<Sells>())
      if (EffectSounds* effects = sells->Effects()) effects->PlayLightClick();
    check = true;
  }
  void OnPointerUp() override { check = false; }
  void Update() override {
    if (!check) return;
    if (auto* sells = gameManager->GetComponent<Sells>()) T::Step(*sells);
  }
};
