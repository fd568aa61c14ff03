#pragma once

#include <array>

#include "core/PanelParts.h"
#include "engine/Component.h"

namespace engine {
class GameObject;
}
class Database;
class GameManager;

// The cash shop: three coin packs and nine attendance items for the premium currency,
// each offer a button named after it that opens the purchase confirmation.
class CashShop : public engine::ComponentOf<CashShop> {
 public:
  static constexpr const char* kType = "CashShop";
  static constexpr int kOffers = 12;

  struct Offer {
    const char* name;
    int price;
    int coins;   // a coin pack's coins, 0 for an item
    int itemId;  // an item offer's item, 0 for a coin pack
  };
  static const std::array<Offer, kOffers> kOfferTable;

  CashShop();

  Database* db = nullptr;
  GameManager* gm = nullptr;
  engine::GameObject* message = nullptr;
  engine::GameObject* buyMessage = nullptr;
  bool coin1 = false, coin2 = false, coin3 = false;
  bool item1 = false, item2 = false, item3 = false, item4 = false, item5 = false, item6 = false, item7 = false,
       item8 = false, item9 = false;

  void Start() override;
  void Wires(engine::WireCheck& check) const override;

  void Click(engine::GameObject* target);
  void Buy();
  void Close();
  void Reset();
  void BuyCoin();

  // The selected offer's place in kOfferTable, -1 for none.
  int Selected() const;

 private:
  PanelParts<MessagePart> messageParts_;  // resolved at start
  bool& Flag(int offer);
};
