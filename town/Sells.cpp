/*
 * Runs the sale of a marked warehouse cell: a click on a Sell leaves an item id in the cell's
 * `state`, and the methods here look for cells with such a mark. Start collects the cells, Plus
 * and Minus step the quantity, and Update writes the dialog's labels from both. Selling takes the
 * units from the stock, pays for them and then calls Cancel, which clears the marks and puts the
 * quantity back to 1.
 */
#include "town/Sells.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/Database.h"
#include "core/EffectSounds.h"
#include "core/GameManager.h"
#include "core/Inventory.h"
#include "core/Item.h"
#include "core/ItemDatabase.h"
#include "core/LabelText.h"
#include "core/Slot.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "engine/Wires.h"
#include "town/Sell.h"

namespace {

int ClampToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

}  // namespace

Sells::Sells() {
  Bind("Plus", &Sells::Plus);
  Bind("Minus", &Sells::Minus);
  Bind("Selling", &Sells::Selling);
  Bind("Cancel", &Sells::Cancel);
}

void Sells::Wires(engine::WireCheck& check) const {
  check("db", db)("gm", gm)("sell", sell)("moveCoin", moveCoin)("sellsText", sellsText)("priceText", priceText)(
      "sellTitle", sellTitle)("unitPriceText", unitPriceText)("inventory", inventory)("coin", coin);
}

void Sells::Start() {
  coin->SetActive(true);
  const auto* catalogue = gameObject().GetComponent<ItemDatabase>();
  maxId = catalogue ? catalogue->maxId : ItemDatabase::kMaxId;
  num = db->xrow * db->yrow;
  // A missing child is skipped below, so the list may end up shorter than `num`.
  arrayObject.clear();
  for (int i = 0; i < num; ++i)
    if (engine::GameObject* cell = inventory->GetChild(static_cast<std::size_t>(i))) arrayObject.emplace_back(cell);
  FindSells();
}

// Adds an entry even for a cell that is gone, so that sellOf_[i] belongs to arrayObject[i].
void Sells::FindSells() {
  sellOf_.clear();
  for (const engine::ObjectHandle& h : arrayObject) {
    engine::GameObject* cell = h.Resolve();
    sellOf_.emplace_back(cell ? cell->GetComponent<Sell>() : nullptr);
  }
}

template <class F>
void Sells::ForEachMarked(F&& f) {
  // Only a different count triggers this rebuild; code that swaps cells without changing their
  // number must call FindSells itself.
  if (sellOf_.size() != arrayObject.size()) FindSells();
  for (std::size_t i = 0; i < arrayObject.size(); ++i) {
    engine::GameObject* cell = arrayObject[i].Resolve();
    if (!cell || cell->destroyed()) continue;
    Sell* s = sellOf_[i].Resolve();
    if (s && s->state >= 1 && s->state <= maxId) f(*cell, *s, s->state);
  }
}

int Sells::Stock(int id) const {
  if (id < 0 || static_cast<std::size_t>(id) >= gm->item.size()) return 0;
  return gm->item[static_cast<std::size_t>(id)];
}

EffectSounds* Sells::Effects() const {
  return gm->effects;
}

void Sells::Update() {
  // Only the sell dialog's two labels come of this: nothing to do while it is hidden (it
  // runs again in the frame the dialog opens, before that frame is drawn).
  if (!sell->activeInHierarchy()) return;
  ForEachMarked([this](engine::GameObject& cell, Sell&, int j) {
    const Slot* slot = cell.GetComponent<Slot>();
    const int price = slot && slot->item ? slot->item->itemPrice : 0;
    const int n = static_cast<int>(quantity);
    SetLabelF(sellsText, "{}/{}", n, Stock(j));
    SetLabelF(priceText, " {}", static_cast<std::int64_t>(price) * n);
    if (slot && slot->item) SetLabelF(sellTitle, "Sell {}", slot->item->itemName);
    SetLabelF(unitPriceText, "{} {} each", price, price == 1 ? "coin" : "coins");
  });
}

void Sells::Plus() {
  ForEachMarked([this](engine::GameObject&, Sell&, int j) {
    // With 2 in stock the quantity goes 1.0, 1.3, 1.6, 1.9, 2.2 and stops. It can pass the stock
    // by less than one step, which truncation removes.
    if (quantity < static_cast<float>(Stock(j))) quantity = quantity + 0.3f;
  });
}

void Sells::Minus() {
  // Stepping only above 1.4 keeps the result above 1, so it truncates to at least 1: 1.6 goes to
  // 1.3 and stops.
  if (static_cast<double>(quantity) > 1.4) quantity = quantity + -0.3f;
}

void Sells::Selling() {
  if (EffectSounds* effects = Effects()) effects->PlayCoin();
  names = coin;
  engine::GameObject& flying = gameObject().scene().Instantiate(*moveCoin, coin);
  flying.SetPosition({0, 0, 0});
  ForEachMarked([this](engine::GameObject& cell, Sell&, int j) {
    const Slot* slot = cell.GetComponent<Slot>();
    const int p = slot && slot->item ? slot->item->itemPrice : 0;
    // The quantity stays within the stock unless the stock fell while the dialog was
    // open; never sell units that are not there.
    const int n = std::clamp(static_cast<int>(quantity), 0, std::max(Stock(j), 0));
    if (static_cast<std::size_t>(j) < gm->item.size()) gm->item[static_cast<std::size_t>(j)] -= n;
    gm->ItemSave();
    // With 3 in stock, a quantity of 4.3 and a price of 5, `n` is 3 and the proceeds are 15.
    const std::int64_t proceeds = static_cast<std::int64_t>(p) * n;
    db->money = ClampToInt(db->money + proceeds);
    db->allMoney = ClampToInt(db->allMoney + proceeds);
  });
  // Must follow the loop above, which still needs the marks and the quantity that Cancel resets.
  Cancel();
  if (auto* grid = gameObject().GetComponent<Inventory>()) grid->Printing();
}

void Sells::Cancel() {
  if (EffectSounds* effects = Effects()) effects->PlayLightClick();
  for (const engine::ObjectHandle& handle : arrayObject) {
    engine::GameObject* cell = handle.Resolve();
    if (!cell || cell->destroyed()) continue;
    // Takes a mark of any non-zero value, even one above `maxId` that ForEachMarked passes over.
    if (Sell* s = cell->GetComponent<Sell>(); s && s->state != 0) {
      quantity = 1.0f;
      s->state = 0;
    }
  }
  sell->SetActive(false);
}
