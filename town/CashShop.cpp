/*
 * Sells a fixed table of offers for cash in two steps. Click turns the pressed button's name into
 * one selection flag and opens the confirmation; Buy turns that flag back into a table row and
 * pays out either money or one unit of an item. The table, Flag and Selected share one index
 * order, so a new offer has to enter all three at the same place.
 */
#include "town/CashShop.h"

#include "core/Database.h"
#include "core/GameManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Wires.h"
#include "town/Money.h"

// "Item1" gives item 40 and "Item2" item 39; "Item6" gives 42 after 43 and 44.
const std::array<CashShop::Offer, CashShop::kOffers> CashShop::kOfferTable = {{
    {"Coin1", 60, 300, 0},
    {"Coin2", 180, 1000, 0},
    {"Coin3", 300, 1700, 0},
    {"Item1", 60, 0, 40},
    {"Item2", 110, 0, 39},
    {"Item3", 110, 0, 41},
    {"Item4", 110, 0, 43},
    {"Item5", 110, 0, 44},
    {"Item6", 170, 0, 42},
    {"Item7", 170, 0, 45},
    {"Item8", 170, 0, 46},
    {"Item9", 170, 0, 47},
}};

CashShop::CashShop() {
  Bind("Click", &CashShop::Click);
  Bind("Buy", &CashShop::Buy);
  Bind("Close", &CashShop::Close);
  Bind("Reset", &CashShop::Reset);
  Bind("BuyCoin", &CashShop::BuyCoin);
}

void CashShop::Start() {
  messageParts_.Resolve(message->GetChild(0), "CashShop");
}

void CashShop::Wires(engine::WireCheck& check) const {
  check("db", db)("gm", gm)("message", message)("buyMessage", buyMessage);
}

// The index is not checked, so callers keep it within 0..kOffers-1. Flag(3) is item1, matching row
// 3, "Item1", at 60 cash for item 40.
bool& CashShop::Flag(int offer) {
  std::array<bool*, kOffers> flags = {&coin1, &coin2, &coin3, &item1, &item2, &item3,
                                      &item4, &item5, &item6, &item7, &item8, &item9};
  return *flags[static_cast<std::size_t>(offer)];
}

int CashShop::Selected() const {
  const std::array<bool, kOffers> flags = {coin1, coin2, coin3, item1, item2, item3,
                                           item4, item5, item6, item7, item8, item9};
  // Should several flags be set, the lowest index wins.
  for (int i = 0; i < kOffers; ++i)
    if (flags[static_cast<std::size_t>(i)]) return i;
  return -1;
}

void CashShop::Reset() {
  for (int i = 0; i < kOffers; ++i) Flag(i) = false;
}

void CashShop::Click(engine::GameObject* target) {
  // Clearing comes before the null test, so a null target or an unlisted name leaves nothing
  // selected and Buy then returns at once.
  Reset();
  if (!target) return;
  engine::Log::Info(target->name);
  for (int i = 0; i < kOffers; ++i) {
    if (target->name != kOfferTable[static_cast<std::size_t>(i)].name) continue;
    Flag(i) = true;
    buyMessage->SetActive(true);
    return;
  }
}

void CashShop::Buy() {
  const int selected = Selected();
  if (selected < 0) return;
  const Offer& offer = kOfferTable[static_cast<std::size_t>(selected)];
  const auto close = [this] { buyMessage->SetActive(false); };
  // The coins column decides the kind of offer; a coin pack never reaches the warehouse test.
  if (offer.coins > 0) {
    // Exact cash is enough: 60 cash buys Coin1, leaving 0 and adding 300 to money.
    if (db->cash >= offer.price) {
      db->cash -= offer.price;
      db->money = AddCapped(db->money, offer.coins);
      close();
      engine::Log::Info("구매완료");
    } else {
      ShowMessagePanel(message, messageParts_, "You don't have enough Cash");
      close();
    }
    return;
  }
  // The warehouse is tested before the cash, once per purchase.
  if (db->all < db->size) {
    if (db->cash >= offer.price) {
      db->cash -= offer.price;
      if (static_cast<std::size_t>(offer.itemId) < gm->item.size())
        gm->item[static_cast<std::size_t>(offer.itemId)] =
            AddCapped(gm->item[static_cast<std::size_t>(offer.itemId)], 1);
      gm->ItemSave();
      close();
      engine::Log::Info("구매완료");
    } else {
      ShowMessagePanel(message, messageParts_, "You don't have enough Cash");
      close();
    }
  } else {
    ShowMessagePanel(message, messageParts_, "Not enough space");
    close();
  }
}

// Cancelling also drops the selection, so Buy does nothing until another Click.
void CashShop::Close() {
  Reset();
  buyMessage->SetActive(false);
}

void CashShop::BuyCoin() {}
