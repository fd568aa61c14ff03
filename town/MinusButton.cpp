/*
 * A press sets `check` and a release clears it; while it is set, Update asks the game manager's
 * Sells for one Minus step.
 */
#include "town/MinusButton.h"

#include "engine/GameObject.h"
#include "town/Sells.h"

void MinusButton::OnPointerDown() {
  if (sfxManager)
    if (engine::Component* c = sfxManager->GetComponentByName("SFXSoundManager")) c->Invoke("PlayLightClick");
  check = true;
}

void MinusButton::OnPointerUp() {
  check = false;
}

void MinusButton::Update() {
  if (!check || !gameManager) return;
  if (auto* sells = gameManager->GetComponent<Sells>()) sells->Minus();
}
