/*
 * Drives the town's GameManager in a TownWorld through its open, close, expand and ranking calls,
 * and reads back which panels are active, the Database values and the texts. GameManager acts on
 * the Database directly, so a test sets a size or currency there, calls the handler and checks the
 * result at once. Texts, button states and the ranking panel are checked only after some frames
 * have run. A table of member pointers lets the coin and cash expansions share the same checks.
 */
#include <gtest/gtest.h>

#include "tests/town/TownWorld.h"
#include "town/LeaderboardPanel.h"

namespace {

// All the panels are opened together, so each press has to choose by the fixed order. After press
// 0 only the warehouse is hidden; after press 2 the first three are hidden and the other eight
// still show.
TEST(PanelsTest, ClosesHidesOnePanelPerPressInItsOrder) {
  TownWorld w;
  GameManager& gm = *w.gm;
  const std::vector<engine::GameObject*> order = {
      gm.warehouse, gm.setting,  gm.fullMessage,   gm.warehouseExpandCash, gm.warehouseExpandMoney,
      gm.message,   gm.cashShop, gm.warehouseShop, gm.combinationPanel,    gm.itemNotEnough,
      gm.endMessage};
  // Asserted rather than expected, because the loop below reads `order` by index as the sequence
  // of closing.
  ASSERT_EQ(gm.ClosesOrder(), order);
  for (engine::GameObject* p : order) p->SetActive(true);
  // Empties the sound record so that what it holds at the end comes from the presses alone.
  w.sfx->played.clear();
  for (std::size_t press = 0; press < order.size(); ++press) {
    gm.Closes();
    for (std::size_t i = 0; i < order.size(); ++i)
      EXPECT_EQ(order[i]->activeSelf(), i > press) << "press " << press << ", panel " << order[i]->name;
  }
  // Only closing the warehouse clicks.
  EXPECT_EQ(w.sfx->played, std::vector<std::string>{"click"});
  gm.Closes();  // nothing open: nothing happens
  EXPECT_EQ(w.sfx->played.size(), 1u);
}

// In the closing order the message stands just before the cash shop, so with both open one press
// takes the message and leaves the shop for the next press.
TEST(PanelsTest, ClosesTakesTheMessageBeforeTheShopWindow) {
  TownWorld w;
  w.gm->CashShopOpen();
  w.gm->message->SetActive(true);
  w.gm->Closes();
  EXPECT_FALSE(w.gm->message->activeSelf());
  EXPECT_TRUE(w.gm->cashShop->activeSelf());
}

// One way of paying for warehouse space. The member pointers name the confirm call, the currency
// and the dialog, so they apply to whichever world a test builds.
struct ExpansionCase {
  const char* name;
  void (GameManager::*confirm)();
  int Database::*currency;
  int unit;  // price of the first step
  const char* shortage;
  engine::GameObject* GameManager::*dialog;
};
const ExpansionCase kExpansions[] = {
    {"coins", &GameManager::ExpendingMoney, &Database::money, 50, "You don't have enough Coin",
     &GameManager::warehouseExpandMoney},
    {"cash", &GameManager::ExpendingCash, &Database::cash, 5, "You don't have enough Cash",
     &GameManager::warehouseExpandCash},
};

// The price grows by one unit per step while the size grows by 20. At k = 3 the size is 110 and
// the step costs 200 coins or 20 cash; the tenth step goes from 230 to 250.
TEST(PanelsTest, EveryStepFromFiftyToTwoFiftyAtItsPriceAndRefusedOneShort) {
  for (const ExpansionCase& c : kExpansions) {
    SCOPED_TRACE(c.name);
    // A new world for each currency, since the first pass leaves the warehouse at its maximum.
    TownWorld w(PlayedSeed(StockList({})));
    Database& db = *w.db;
    int spent = 0;
    for (int k = 0; k < 10; ++k) {
      const int size = 50 + 20 * k, price = c.unit * (k + 1);
      ASSERT_EQ(db.size, size);
      // One short: refused, nothing changes, the dialog closes and the message shows.
      db.*c.currency = price - 1;
      (w.gm->*c.dialog)->SetActive(true);
      (w.gm->*c.confirm)();
      EXPECT_EQ(db.size, size);
      EXPECT_EQ(db.*c.currency, price - 1);
      EXPECT_FALSE((w.gm->*c.dialog)->activeSelf());
      EXPECT_TRUE(w.gm->message->activeSelf());
      EXPECT_EQ(w.MessageText(), c.shortage);
      // Hides the shortage message, so that finding it hidden after the purchase shows that the
      // purchase raised none.
      w.gm->message->SetActive(false);
      // Exactly the price: bought.
      db.*c.currency = price;
      (w.gm->*c.dialog)->SetActive(true);
      (w.gm->*c.confirm)();
      EXPECT_EQ(db.size, size + 20);
      EXPECT_EQ(db.*c.currency, 0);
      EXPECT_FALSE((w.gm->*c.dialog)->activeSelf());
      EXPECT_FALSE(w.gm->message->activeSelf());
      spent += price;
    }
    // The unit prices 1 to 10 add up to 55.
    EXPECT_EQ(spent, c.unit * 55);  // 2750 coins or 275 cash
    // At the maximum: the dialog closes, nothing is bought, no message.
    db.*c.currency = 100000;
    (w.gm->*c.dialog)->SetActive(true);
    (w.gm->*c.confirm)();
    EXPECT_EQ(db.size, 250);
    EXPECT_EQ(db.*c.currency, 100000);
    EXPECT_FALSE((w.gm->*c.dialog)->activeSelf());
    EXPECT_FALSE(w.gm->message->activeSelf());
  }
}

// The size alone decides the texts: 130 is the fifth step, so it shows 5 * 50 = 250 coins and 5 *
// 5 = 25 cash.
TEST(PanelsTest, ButtonTextsFollowTheSizeAndStopAtMax) {
  TownWorld w;
  struct Case {
    int size;
    const char* coin;
    const char* cash;
  };
  // The order of the rows matters. Size 60 matches no step and leaves the texts alone, so its
  // expected MAX is what the row for 250 left behind.
  const Case cases[] = {
      {50, "50 Coin\nWarehouse\n+ 20", "5 Cash\nWarehouse\n+ 20"},
      {130, "250 Coin\nWarehouse\n+ 20", "25 Cash\nWarehouse\n+ 20"},
      {230, "500 Coin\nWarehouse\n+ 20", "50 Cash\nWarehouse\n+ 20"},
      {250, "MAX\nWarehouse\nSize", "MAX\nWarehouse\nSize"},
      {60, "MAX\nWarehouse\nSize", "MAX\nWarehouse\nSize"},  // off-step: unchanged
  };
  for (const Case& c : cases) {
    w.db->size = c.size;
    w.Frames(7);  // a save-task pass
    EXPECT_EQ(w.gm->moneyExpandText->text, c.coin) << c.size;
    EXPECT_EQ(w.gm->cashExpandText->text, c.cash) << c.size;
  }
}

TEST(PanelsTest, ExpansionButtonsStopRespondingAtTwoFifty) {
  TownWorld w;
  engine::GameObject& buttons = *w.gm->warehouseShop->GetChild(0);
  w.db->size = 230;
  // Exactly the price of the last step, from 230 to 250.
  w.db->cash = 50;
  w.gm->ExpendingCash();
  EXPECT_EQ(w.db->size, 250);
  // The buttons are read only after a frame has run on the new size.
  w.Frames(1);
  EXPECT_FALSE(buttons.GetChild(1)->GetComponent<engine::Button>()->interactable);
  EXPECT_FALSE(buttons.GetChild(2)->GetComponent<engine::Button>()->interactable);
}

// The 1000 of each currency would cover even the dearest step, 500 coins, so it is the size of 60
// that causes the refusal, although the text speaks of a shortage.
TEST(PanelsTest, AnOffStepSizeRefusesBothWithTheShortageMessage) {
  for (const ExpansionCase& c : kExpansions) {
    TownWorld w;
    w.db->size = 60;
    w.db->money = w.db->cash = 1000;
    (w.gm->*c.confirm)();
    EXPECT_EQ(w.db->size, 60);
    EXPECT_EQ(w.db->*c.currency, 1000);
    EXPECT_EQ(w.MessageText(), c.shortage);
  }
}

TEST(PanelsTest, OpenersShowTheirPanels) {
  TownWorld w;
  GameManager& gm = *w.gm;
  gm.CashShopOpen();
  EXPECT_TRUE(gm.cashShop->activeSelf());
  EXPECT_FALSE(gm.coinScroll->activeSelf());
  EXPECT_FALSE(gm.itemScroll->activeSelf());
  // The two scrolls exclude each other: opening one hides the other, while opening the shop by
  // itself shows neither.
  gm.CoinOpen();
  EXPECT_TRUE(gm.coinScroll->activeSelf());
  EXPECT_FALSE(gm.itemScroll->activeSelf());
  gm.ItemOpen();
  EXPECT_FALSE(gm.coinScroll->activeSelf());
  EXPECT_TRUE(gm.itemScroll->activeSelf());

  gm.warehouse->SetActive(false);
  gm.fullMessage->SetActive(true);
  gm.ExpendShop();
  EXPECT_FALSE(gm.fullMessage->activeSelf());
  EXPECT_TRUE(gm.warehouseShop->activeSelf());
  gm.ExpandMoneyReal();
  gm.ExpandCashReal();
  EXPECT_TRUE(gm.warehouseExpandMoney->activeSelf());
  EXPECT_TRUE(gm.warehouseExpandCash->activeSelf());
  gm.SettingClick();
  gm.CombinationOpen();
  EXPECT_TRUE(gm.setting->activeSelf());
  EXPECT_TRUE(gm.combinationPanel->activeSelf());
  gm.exit->SetActive(true);
  gm.RealCloseCancel();
  EXPECT_FALSE(gm.exit->activeSelf());
  // Confirming the exit is seen only as a request flag on the app, so the test can go on and read
  // it.
  gm.RealClose();
  EXPECT_TRUE(w.engine->app().quitRequested);
}

TEST(PanelsTest, WarehouseOpenRefreshesTheGridFirst) {
  TownWorld w(PlayedSeed(StockList({{4, 3}})));
  // Changed behind the grid's back and with no frame run before the check, so the 8 can come only
  // from the refresh inside WarehouseOpen.
  w.Stock(4) = 8;
  w.sfx->played.clear();
  w.gm->WarehouseOpen();
  EXPECT_TRUE(w.gm->warehouse->activeSelf());
  EXPECT_EQ(w.CountText(0), "8");
  EXPECT_EQ(w.sfx->played, std::vector<std::string>{"click"});
}

TEST(PanelsTest, RankingSignsInReportsAndShowsTheBoards) {
  TownWorld w;
  w.db->score = 300;
  w.db->allMoney = 77;
  w.db->allProduction = 12;
  w.boards->reports.clear();
  // A refused sign-in has to stop everything after it: no report, no login flag and no panel, even
  // after a frame.
  w.boards->signInAnswer = false;
  w.gm->login = false;
  w.gm->RankButtonClick();
  w.Frames(1);
  EXPECT_TRUE(w.boards->reports.empty());
  EXPECT_FALSE(w.gm->login);
  auto& panel = *w.central->GetComponent<LeaderboardPanel>();
  EXPECT_FALSE(panel.panel->activeSelf());

  w.boards->signInAnswer = true;
  w.gm->RankButtonClick();
  EXPECT_TRUE(w.gm->login);
  using Report = std::pair<std::string, std::int64_t>;
  // Login and reports are complete as soon as the press returns; the panel is checked a frame
  // later.
  EXPECT_EQ(w.boards->reports, (std::vector<Report>{{"score", 300}, {"allMoney", 77}, {"allProduction", 12}}));
  w.Frames(1);
  EXPECT_TRUE(panel.panel->activeSelf());
  // Board 1 matches the second report, allMoney, hence the 77.
  EXPECT_NE(panel.boardTexts[1]->text->find("1. You  77"), std::string::npos) << panel.boardTexts[1]->text;
  panel.Close();
  EXPECT_FALSE(panel.panel->activeSelf());
}

}  // namespace
