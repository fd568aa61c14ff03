/*
 * A press sets `check` and a release clears it; while it is set, Update asks the game manager's
 * Sells for one Plus step.
 */
#include "town/PlusButton.h"

#include "engine/GameObject.h"
#include "town/Sells.h"

void PlusButton::OnPointerDown() {
  if (sfxManager)
    if (engine::Component* c = sfxManager->GetComponentByName("SFXSoundManager")) c->Invoke("PlayLightClick");
  check = true;
}

void PlusButton::OnPointerUp() {
  check = false;
}

void PlusButton::Update() {
  if (!check || !gameManager) return;
  if (auto* sells = gameManager->GetComponent<Sells>()) sells->Plus();
}
