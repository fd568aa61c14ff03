/*
 * A click on a filled cell opens the sell dialog, gives it the item's image and stores the item's
 * id in `state`, the mark by which Sells finds the cell.
 */
#include "town/Sell.h"

#include "core/GameManager.h"
#include "core/Item.h"
#include "core/Slot.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"

Sell::Sell() {
  Bind("Onclick", &Sell::Onclick);
}

void Sell::Awake() {
  if (auto* button = gameObject().GetComponent<engine::Button>()) {
    button->RemoveAllListeners();
    button->AddListener(*this, "Onclick");
  }
}

void Sell::Onclick() {
  const Slot* slot = gameObject().GetComponent<Slot>();
  const Item* record = slot ? slot->item : nullptr;
  const int id = record ? record->id : 0;
  if (id != 0) {
    engine::Scene& scene = gameObject().scene();
    if (engine::GameObject* central = scene.Find("GameManager"))
      if (auto* gm = central->GetComponent<GameManager>(); gm && gm->sell) gm->sell->SetActive(true);
    if (engine::GameObject* image = scene.Find("SellImage"))
      if (auto* img = image->GetComponent<engine::Image>()) img->sprite = record->itemImage;
  }
  // An empty cell stores 0, which clears its mark without opening the dialog.
  state = id;
}
