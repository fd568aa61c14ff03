// The cash shop: selecting an offer by its button's name, buying it, the refusals.
#include <gtest/gtest.h>

#include <climits>

#include "tests/town/TownWorld.h"
#include "town/CashShop.h"

namespace {

// Each Shop is a fresh world with an empty warehouse. Messages come from two places: the purchase
// confirmation is the shop's own buyMessage, while a refusal goes through the message of gm, so
// the tests can tell them apart.
struct Shop : TownWorld {
  Shop() : TownWorld(PlayedSeed(StockList({}))) { shop = central->GetComponent<CashShop>(); }
  CashShop* shop = nullptr;
  // The clicked object is created on the spot with nothing set but its name, so a selection here
  // depends on the name alone and not on the real button.
  void Select(const std::string& name) { shop->Click(&engine->scene().CreateObject(name)); }
  bool Confirming() const { return shop->buyMessage->activeSelf(); }
  bool Told() const { return gm->message->activeSelf(); }
};

TEST(CashShopTest, EveryOfferAtExactlyItsPriceGivesWhatItSays) {
  struct Case {
    const char* name;
    int price, coins, item;
  };
  // Rows must stay in the order of the shop's offers, because the row index is compared with
  // Selected() at the end. A 0 under coins or item means the offer gives none.
  const Case cases[] = {
      {"Coin1", 60, 300, 0}, {"Coin2", 180, 1000, 0}, {"Coin3", 300, 1700, 0}, {"Item1", 60, 0, 40},
      {"Item2", 110, 0, 39}, {"Item3", 110, 0, 41},   {"Item4", 110, 0, 43},   {"Item5", 110, 0, 44},
      {"Item6", 170, 0, 42}, {"Item7", 170, 0, 45},   {"Item8", 170, 0, 46},   {"Item9", 170, 0, 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shop w;
    w.db->cash = c.price;
    // Starting from 5 rather than 0 shows that coins are added to the balance: Coin1 must end at
    // 305, and an item offer must leave 5.
    w.db->money = 5;
    w.Select(c.name);
    EXPECT_TRUE(w.Confirming());
    w.shop->Buy();
    EXPECT_FALSE(w.Confirming());
    EXPECT_FALSE(w.Told());
    EXPECT_EQ(w.db->cash, 0);
    EXPECT_EQ(w.db->money, 5 + c.coins);
    // Checks every id, so a purchase that also gave a wrong item fails. For a coin pack c.item is
    // 0, which matches no id, and all 47 must be empty.
    for (int id = 1; id <= 47; ++id) EXPECT_EQ(w.Stock(id), id == c.item ? 1 : 0) << id;
    if (c.item) {
      EXPECT_EQ(w.db->ItemText(), StockList({{c.item, 1}}));
    }
    // The selection stays after a purchase.
    EXPECT_EQ(w.shop->Selected(), &c - cases);
  }
}

TEST(CashShopTest, ARefusalSaysWhyAndChangesNothing) {
  struct Case {
    const char* name;
    int cash;
    bool full;
    const char* message;  // nullptr: bought
  };
  // 59 and 169 are one below the prices 60 and 170, the closest amounts that must still be
  // refused.
  const Case cases[] = {
      {"Coin1", 59, false, "You don't have enough Cash"},
      {"Item9", 169, false, "You don't have enough Cash"},
      {"Item1", 0, true, "Not enough space"},  // the warehouse before the cash
      {"Item1", 500, true, "Not enough space"},
      {"Coin3", 300, true, nullptr},  // coin packs take no room
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.cash));
    Shop w;
    w.db->cash = c.cash;
    // Only the count is raised to the limit. No item is really stored, so ItemText() must still
    // equal the empty list after a refusal.
    if (c.full) w.db->all = w.db->size;
    w.Select(c.name);
    w.shop->Buy();
    EXPECT_FALSE(w.Confirming());
    if (c.message) {
      EXPECT_TRUE(w.Told());
      EXPECT_EQ(w.MessageText(), c.message);
      EXPECT_EQ(w.db->cash, c.cash);
      EXPECT_EQ(w.db->money, 0);
      EXPECT_EQ(w.db->ItemText(), StockList({}));
    } else {
      EXPECT_FALSE(w.Told());
      EXPECT_EQ(w.db->money, 1700);
    }
  }
}

TEST(CashShopTest, TheLastRoomInTheWarehouseTakesOneItem) {
  Shop w;
  w.db->all = w.db->size - 1;
  w.db->cash = 170;
  w.Select("Item9");
  w.shop->Buy();
  EXPECT_EQ(w.Stock(47), 1);
  EXPECT_EQ(w.db->cash, 0);
}

TEST(CashShopTest, OnlyTheTwelveNamesSelectAnOffer) {
  Shop w;
  w.Select("Coin2");
  ASSERT_EQ(w.shop->Selected(), 1);
  // Selecting Coin2 opened the confirmation. It is hidden by hand so that a rejected name which
  // opened it would be noticed in the loop.
  w.shop->buyMessage->SetActive(false);
  // The match is exact in case, spaces and length: Item10 must not pass as Item1.
  for (const char* name : {"coin1", "Coin4", "Item10", "Item1 ", " Coin1", "Item", ""}) {
    SCOPED_TRACE(name);
    w.Select(name);
    EXPECT_EQ(w.shop->Selected(), -1);
    EXPECT_FALSE(w.Confirming());
  }
  w.db->cash = 1000;
  w.shop->Buy();  // nothing selected: nothing bought
  EXPECT_EQ(w.db->cash, 1000);

  w.Select("Item3");
  w.shop->Close();
  EXPECT_EQ(w.shop->Selected(), -1);
  EXPECT_FALSE(w.Confirming());
  w.Select("Item3");
  // Unlike Close(), Reset() drops the selection but leaves the confirmation open, and BuyCoin()
  // must then buy nothing.
  w.shop->Reset();
  EXPECT_EQ(w.shop->Selected(), -1);
  EXPECT_TRUE(w.Confirming());
  w.shop->BuyCoin();
  EXPECT_EQ(w.db->cash, 1000);
}

TEST(CashShopTest, CoinsStopAtTheTopOfTheIntRange) {
  Shop w;
  w.db->cash = 60;
  // Coin1 gives 300 but only 100 fit below INT_MAX, so 200 are lost while the full price of 60 is
  // still taken.
  w.db->money = INT_MAX - 100;
  w.Select("Coin1");
  w.shop->Buy();
  EXPECT_EQ(w.db->money, INT_MAX);
  EXPECT_EQ(w.db->cash, 0);
}

TEST(CashShopTest, TheShopButtonsCarryTheOfferNames) {
  Shop w;
  for (const CashShop::Offer& o : CashShop::kOfferTable) {
    SCOPED_TRACE(o.name);
    engine::GameObject* b = w.engine->scene().Find(o.name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->parent(), std::string(o.name).starts_with("Coin") ? w.gm->coinScroll : w.gm->itemScroll);
    // Presses the scene's own button, which covers the wiring that Select() goes around.
    b->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(w.shop->Selected(), &o - CashShop::kOfferTable.data());
  }
}

}  // namespace
