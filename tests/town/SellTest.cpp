#include <gtest/gtest.h>

#include "tests/town/TownWorld.h"
#include "town/Coin.h"
#include "town/MinusButton.h"
#include "town/PlusButton.h"

namespace {

// A played save with `stock` units of `id` in stock, the warehouse open and the item's
// cell (cell 0) tapped.
struct SellFixture {
  TownWorld w;
  explicit SellFixture(int id, int stock) : w(PlayedSeed(StockList({{id, stock}}))) {
    w.gm->WarehouseOpen();
    w.Frames(1);  // the cells wake with the warehouse
    Tap(w.Cell(0));
    w.Frames(1);
  }
  void Tap(engine::GameObject& obj) { w.engine->events.QueueTap(&obj); }
  engine::GameObject& Find(const char* name) { return *w.engine->scene().Find(name); }
  // Holds a quantity button for `frames` frames, releases it and lets the texts follow.
  void Hold(const char* button, int frames) {
    w.engine->events.QueuePointerDown(&Find(button));
    w.Frames(frames);
    w.engine->events.QueuePointerUp(&Find(button));
    w.Frames(1);
  }
  std::string QuantityText() { return w.sells->sellsText->text; }
};

TEST(SellTest, TapOpensTheDialogForTheCellsItem) {
  SellFixture f(2, 5);
  EXPECT_TRUE(f.w.gm->sell->activeSelf());
  EXPECT_EQ(f.w.Cell(0).GetComponent<Sell>()->state, 2);
  EXPECT_EQ(f.Find("SellImage").GetComponent<engine::Image>()->sprite, f.w.catalogue->items[2].itemImage);
  EXPECT_EQ(f.QuantityText(), "1/5");
}

TEST(SellTest, TapOnAnEmptyCellOpensNothing) {
  SellFixture f(2, 5);
  f.w.sells->Cancel();
  f.Tap(f.w.Cell(3));
  f.w.Frames(1);
  EXPECT_FALSE(f.w.gm->sell->activeSelf());
  EXPECT_EQ(f.w.Cell(3).GetComponent<Sell>()->state, 0);
}

// Held plus: one single-precision step of 0.3 per frame, shown truncated.
TEST(SellTest, HeldPlusStepsInSinglePrecision) {
  struct Case {
    int stock;
    int frames;
    const char* shown;
    float x;
  };
  const Case cases[] = {
      {10, 10, "3/10", 3.9999995f}, {10, 11, "4/10", 4.2999997f}, {100, 30, "10/100", 10.000003f},
      {4, 200, "4/4", 4.2999997f},  {1, 20, "1/1", 1.0f},         {10, 3, "1/10", 1.89999986f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stock " << c.stock << ", " << c.frames << " frames");
    SellFixture f(1, c.stock);
    f.Hold("PlusButton", c.frames);
    EXPECT_EQ(f.w.sells->quantity, c.x);
    EXPECT_EQ(f.QuantityText(), c.shown);
  }
}

TEST(SellTest, MinusStopsAtOnePointThree) {
  SellFixture f(1, 10);
  f.Hold("PlusButton", 2);
  f.Hold("MinusButton", 1);
  EXPECT_EQ(f.w.sells->quantity, 1.3f);
  f.Hold("MinusButton", 5);
  EXPECT_EQ(f.w.sells->quantity, 1.3f);
  EXPECT_EQ(f.QuantityText(), "1/10");
}

TEST(SellTest, EachPressOfAQuantityButtonClicksLightlyOnce) {
  SellFixture f(1, 10);
  f.w.sfx->played.clear();
  f.Hold("PlusButton", 4);
  f.Hold("MinusButton", 2);
  EXPECT_EQ(f.w.sfx->played, (std::vector<std::string>{"light", "light"}));
}

TEST(SellTest, SaleOfThreeAtPriceSevenPaysTwentyOne) {
  SellFixture f(7, 5);  // Iron sells for 7
  ASSERT_EQ(f.w.catalogue->items[7].itemPrice, 7);
  f.w.db->money = 4;
  f.w.db->allMoney = 100;
  f.Hold("PlusButton", 6);  // about 2.8, shown 2
  EXPECT_EQ(f.QuantityText(), "2/5");
  f.Hold("PlusButton", 1);  // about 3.1
  EXPECT_EQ(f.QuantityText(), "3/5");
  EXPECT_EQ(f.w.sells->priceText->text, " 21");
  // The dialog names the item and the price of one.
  EXPECT_EQ(f.w.sells->sellTitle->text, "Sell " + f.w.catalogue->items[7].itemName);
  EXPECT_EQ(f.w.sells->unitPriceText->text, "7 coins each");
  f.w.sfx->played.clear();
  f.Tap(f.Find("Selling"));
  f.w.Frames(1);
  EXPECT_EQ(f.w.Stock(7), 2);
  EXPECT_EQ(f.w.db->money, 25);
  EXPECT_EQ(f.w.db->allMoney, 121);
  EXPECT_EQ(f.w.db->ItemText(), StockList({{7, 2}}));
  EXPECT_EQ(f.w.sfx->played, (std::vector<std::string>{"coin", "light"}));
  // The dialog is closed and reset; the cell shows the new count.
  EXPECT_FALSE(f.w.gm->sell->activeSelf());
  EXPECT_EQ(f.w.sells->quantity, 1.0f);
  EXPECT_EQ(f.w.Cell(0).GetComponent<Sell>()->state, 0);
  EXPECT_EQ(f.w.CountText(0), "2");
}

TEST(SellTest, SellingTheLastUnitEmptiesTheCell) {
  SellFixture f(3, 1);
  f.Hold("PlusButton", 5);
  EXPECT_EQ(f.QuantityText(), "1/1");
  f.w.sells->Selling();
  EXPECT_EQ(f.w.Stock(3), 0);
  EXPECT_EQ(f.w.db->money, 3);
  EXPECT_TRUE(f.w.inventory->slotScripts[0]->Empty());
  EXPECT_EQ(f.w.CountText(0), "");
}

TEST(SellTest, StockThatFellWhileTheDialogWasOpenIsNotOversold) {
  SellFixture f(1, 10);
  f.Hold("PlusButton", 20);  // x = 7, within the stock
  f.w.Stock(1) = 2;          // spent elsewhere meanwhile
  f.w.sells->Selling();
  EXPECT_EQ(f.w.Stock(1), 0);
  EXPECT_EQ(f.w.db->money, 2);
}

TEST(SellTest, CancelResetsAndAnUnmarkedDialogSellsNothing) {
  SellFixture f(1, 10);
  f.Hold("PlusButton", 5);
  f.Tap(f.Find("Cancel"));
  f.w.Frames(1);
  EXPECT_FALSE(f.w.gm->sell->activeSelf());
  EXPECT_EQ(f.w.sells->quantity, 1.0f);
  f.w.sells->Selling();
  EXPECT_EQ(f.w.Stock(1), 10);
  EXPECT_EQ(f.w.db->money, 0);
}

TEST(SellTest, EachSaleSendsACoinToTheTopRightThatThenGoesAway) {
  SellFixture f(1, 10);
  f.w.sells->Selling();
  engine::GameObject* coin = f.w.sells->coin;
  ASSERT_TRUE(coin->activeSelf());
  ASSERT_EQ(coin->childCount(), 1u);
  f.w.Frames(1);
  Coin* flying = coin->GetChild(0)->GetComponent<Coin>();
  ASSERT_NE(flying, nullptr);
  const engine::Vec2 canvas = engine::CanvasSize();
  EXPECT_FLOAT_EQ(flying->target.x, canvas.x / 2 - 40);
  EXPECT_FLOAT_EQ(flying->target.y, canvas.y / 2 - 40);
  EXPECT_EQ(coin->GetChild(0)->localScale, (engine::Vec3{0.5f, 0.5f, 0}));
  f.w.Frames(300);
  EXPECT_EQ(coin->childCount(), 0u);
}

TEST(SellTest, CoinArrivalIsASignedTestOnBothAxes) {
  struct Case {
    engine::Vec3 start;
    bool goneAfterOneMove;
  };
  // The target is at (0, 0); a tiny step keeps the coin near its start.
  const Case cases[] = {{{50, 50, 0}, true}, {{50, -50, 0}, false}, {{-50, 50, 0}, false}, {{0.5f, 0.5f, 0}, true}};
  for (const Case& c : cases) {
    TownWorld w;
    engine::GameObject& obj = w.engine->scene().CreateObject("flying");
    Coin& coin = obj.AddComponent<Coin>();
    w.Frames(1);  // its start step
    coin.target = {0, 0, 0};
    coin.speed = 0.001f;
    obj.SetPosition(c.start);
    w.Frames(1);
    // A destroyed coin is gone from the scene at the end of the frame.
    EXPECT_EQ(w.engine->scene().Find("flying") == nullptr, c.goneAfterOneMove) << c.start.x << "," << c.start.y;
  }
}

}  // namespace

TEST(SellTest, ACellFreedWhileTheDialogIsOpenIsSkippedBySellingAndCancel) {
  // Under AddressSanitizer this reads freed memory unless the dialog's cells resolve.
  SellFixture f(2, 5);
  const int money = f.w.db->money;
  f.w.engine->scene().Destroy(&f.w.Cell(0));
  f.w.Frames(1);
  f.w.sells->Update();
  f.w.sells->Selling();  // the marked cell is gone: nothing is sold
  f.w.sells->Cancel();
  EXPECT_EQ(f.w.db->money, money);
  EXPECT_EQ(f.w.Stock(2), 5);
  EXPECT_FALSE(f.w.gm->sell->activeSelf());
}
