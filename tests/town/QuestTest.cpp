// The delivery orders: their draws, rewards, fills and re-rolls.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

#include "tests/support/CapturedLog.h"
#include "tests/town/TownWorld.h"
#include "town/Quest.h"

namespace {

struct Orders : TownWorld {
  explicit Orders(const std::string& stock = StockList({})) : TownWorld(PlayedSeed(stock)) {
    quest = central->GetComponent<Quest>();
  }
  Quest* quest = nullptr;
  // Sets the lines of an order: pairs of item id and amount.
  void SetOrder(int order, std::initializer_list<std::pair<int, int>> lines) {
    int p = Quest::FirstLine(order);
    for (auto [id, n] : lines) {
      quest->LineItem(p) = id;
      quest->LineAmount(p++) = n;
    }
  }
  std::vector<int> Lines(int order) const {
    std::vector<int> v;
    for (int p = Quest::FirstLine(order); p < Quest::FirstLine(order) + Quest::LineCount(order); ++p) {
      v.push_back(quest->LineItem(p));
      v.push_back(quest->LineAmount(p));
    }
    return v;
  }
  std::string RewardText(int order) { return quest->texts2[static_cast<std::size_t>(order - 1)]->text; }
};

TEST(QuestTest, ANewSaveDrawsEveryOrderFromItsPoolsAndRanges) {
  Orders w;
  const std::vector<std::pair<std::set<int>, std::pair<int, int>>> lines = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 22, 23}, {10, 22}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 22, 23}, {10, 22}},
      {{11, 19, 24, 25, 29}, {10, 17}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 22, 23}, {10, 22}},
      {{11, 19, 24, 25, 29}, {10, 17}},
      {{12, 13, 20, 26}, {5, 12}},
      {{11, 19, 24, 25, 29}, {10, 17}},
      {{12, 13, 20, 26}, {5, 12}},
      {{14, 15, 16, 17, 21, 30, 31}, {1, 7}},
  };
  // Many draws: every line stays in its pool and its range, and reaches both ends.
  std::vector<std::set<int>> ids(9), amounts(9);
  for (int round = 0; round < 400; ++round) {
    for (int p = 0; p < Quest::kLines; ++p) {
      ids[static_cast<std::size_t>(p)].insert(w.quest->LineItem(p));
      amounts[static_cast<std::size_t>(p)].insert(w.quest->LineAmount(p));
    }
    w.quest->QuestDBSetting1();
    w.quest->QuestDBSetting2();
    w.quest->QuestDBSetting3();
    w.quest->QuestDBSetting4();
  }
  for (std::size_t p = 0; p < lines.size(); ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(ids[p], lines[p].first);
    EXPECT_EQ(*amounts[p].begin(), lines[p].second.first);
    EXPECT_EQ(*amounts[p].rbegin(), lines[p].second.second);
    EXPECT_EQ(amounts[p].size(), std::size_t(lines[p].second.second - lines[p].second.first + 1));
  }
}

TEST(QuestTest, AtStartOnlyOrdersWithAMissingItemAreDrawn) {
  TownWorld w([](engine::PreferencesStore& p) {
    PlayedSeed(StockList({}))(p);
    const char* keys[] = {"quest1_1", "quest2_1", "quest2_2", "quest3_1", "quest3_2",
                          "quest3_3", "quest4_1", "quest4_2", "quest4_3"};
    for (const char* k : keys) p.SetInt(k, 40);  // in no pool: kept as stored unless drawn
    for (const char* k :
         {"count1_1", "count2_1", "count2_2", "count3_1", "count3_2", "count3_3", "count4_1", "count4_2"})
      p.SetInt(k, 1000);
    p.SetInt("count4_3", 0);  // an amount of 0 alone draws nothing
    p.SetInt("quest3_2", 0);
  });
  const Database& db = *w.db;
  EXPECT_EQ(db.quest1_1, 40);
  EXPECT_EQ(db.count1_1, 1000);
  EXPECT_EQ(db.quest2_2, 40);
  EXPECT_EQ(db.quest4_3, 40);
  EXPECT_EQ(db.count4_3, 0);
  // Order 3 is drawn whole.
  for (int id : {db.quest3_1, db.quest3_2, db.quest3_3}) EXPECT_NE(id, 40);
  for (int n : {db.count3_1, db.count3_2, db.count3_3}) EXPECT_LE(n, 22);
}

TEST(QuestTest, TheRewardIsTenPercentMoreInSinglePrecision) {
  const std::pair<long long, int> cases[] = {{15, 16}, {210, 230}, {100, 110}, {0, 0}, {1, 1}, {9, 9}, {10, 11}};
  for (auto [value, reward] : cases) EXPECT_EQ(Quest::RewardFor(value), reward) << value;
  // Beyond the int range the reward stays at its top instead of wrapping.
  EXPECT_EQ(Quest::RewardFor(3'000'000'000LL), INT_MAX);

  Orders w;
  w.SetOrder(1, {{1, 15}});                     // 15 Wood at 1 coin
  w.SetOrder(2, {{22, 21}, {11, 0}});           // 21 Reinforced Plywood at 10
  w.SetOrder(3, {{1, 10}, {19, 6}, {12, 0}});   // 10 + 90 = 100
  w.SetOrder(4, {{11, 10}, {12, 1}, {31, 1}});  // 170 + 90 + 195 = 455
  w.Frames(1);
  EXPECT_EQ(w.RewardText(1), "16");
  EXPECT_EQ(w.RewardText(2), "230");
  EXPECT_EQ(w.RewardText(3), "110");
  EXPECT_EQ(w.RewardText(4), "500");
  EXPECT_EQ(w.quest->texts1[1]->text, "21");
  EXPECT_EQ(w.quest->images[0]->GetComponent<engine::Image>()->sprite, w.catalogue->items[1].itemImage);
}

TEST(QuestTest, AFillWithOneLineShortChangesNothing) {
  Orders w(StockList({{1, 30}, {19, 30}, {12, 4}}));
  w.SetOrder(3, {{1, 10}, {19, 10}, {12, 5}});
  w.db->money = 7;
  w.db->cash = 2;
  w.Frames(1);
  w.quest->Receive3();
  EXPECT_TRUE(w.quest->notEnough->activeSelf());
  EXPECT_EQ(w.Stock(1), 30);
  EXPECT_EQ(w.Stock(19), 30);
  EXPECT_EQ(w.Stock(12), 4);
  EXPECT_EQ(w.db->money, 7);
  EXPECT_EQ(w.db->cash, 2);
  EXPECT_EQ(w.Lines(3), (std::vector<int>{1, 10, 19, 10, 12, 5}));
}

TEST(QuestTest, AFillPaysTakesTheGoodsStoresTheStockAndDrawsANewOrder) {
  Orders w(StockList({{2, 20}, {24, 15}}));
  w.SetOrder(2, {{2, 12}, {24, 15}});
  w.db->money = 100;
  w.db->cash = 1;
  w.Frames(1);
  const int reward = Quest::RewardFor(12 * 1 + 15 * 15);
  EXPECT_EQ(w.RewardText(2), std::to_string(reward));
  w.quest->Receive2();
  EXPECT_FALSE(w.quest->notEnough->activeSelf());
  EXPECT_EQ(w.db->money, 100 + reward);
  EXPECT_EQ(w.db->cash, 4);
  EXPECT_EQ(w.Stock(2), 8);
  EXPECT_EQ(w.Stock(24), 0);
  EXPECT_EQ(w.db->ItemText(), StockList({{2, 8}}));
  // Two new lines at once (the draw may repeat an item; the amounts are fresh draws).
  EXPECT_NE(w.db->quest2_1, 0);
  EXPECT_NE(w.db->quest2_2, 0);
  EXPECT_EQ(w.db->allMoney, 0);
}

TEST(QuestTest, TwoOrdersForOneItemEachJudgeTheStockLeft) {
  for (int first : {12, 20}) {
    SCOPED_TRACE(first);
    Orders w(StockList({{1, 20}, {11, 30}}));
    w.SetOrder(1, {{1, first}});
    w.SetOrder(2, {{1, 15}, {11, 10}});
    w.Frames(1);
    w.quest->Receive1();
    EXPECT_EQ(w.Stock(1), 20 - first);
    EXPECT_EQ(w.catalogue->items[1].itemCount, 20 - first) << "the new draw refreshed the copy";
    const int cash = w.db->cash;
    w.quest->Receive2();
    EXPECT_TRUE(w.quest->notEnough->activeSelf());
    EXPECT_EQ(w.db->cash, cash);
    EXPECT_EQ(w.Stock(11), 30);
  }
}

// A stock change while the panel is shown (a calendar reward, a purchase, a sale) is
// judged and taken as it stands at the fill: nothing vanishes, nothing appears.
TEST(QuestTest, AFillTakesTheStockAsItIsNowNotAsThePanelOpened) {
  Orders w(StockList({{1, 12}}));
  w.SetOrder(1, {{1, 12}});
  w.quest->Open();
  EXPECT_TRUE(w.quest->quest->activeSelf());
  w.Stock(1) += 5;  // five Wood arrive while the panel is shown
  w.Frames(1);
  w.quest->Receive1();
  EXPECT_EQ(w.Stock(1), 5);

  w.SetOrder(1, {{1, 5}});
  w.quest->Open();
  w.Stock(1) -= 3;  // sold while the panel is shown: two left
  w.quest->Receive1();
  EXPECT_TRUE(w.quest->notEnough->activeSelf());
  EXPECT_EQ(w.Stock(1), 2);
  w.quest->Close();
  EXPECT_FALSE(w.quest->quest->activeSelf());
}

TEST(QuestTest, CurrenciesStopAtTheTopOfTheIntRange) {
  Orders w(StockList({{1, 50}}));
  w.SetOrder(1, {{1, 10}});
  w.db->money = INT_MAX - 3;
  w.db->cash = INT_MAX;
  w.Frames(1);
  w.quest->Receive1();
  EXPECT_EQ(w.db->money, INT_MAX);
  EXPECT_EQ(w.db->cash, INT_MAX);
  EXPECT_EQ(w.Stock(1), 40);
}

TEST(QuestTest, AReRollCostsOneCashAndTakesTheFirstAskedOrder) {
  Orders w;
  w.SetOrder(1, {{1, 10}});
  w.SetOrder(3, {{1, 10}, {19, 10}, {12, 5}});
  w.db->cash = 1;
  w.quest->Change1();
  w.quest->Change3();
  EXPECT_TRUE(w.quest->changeMessage->activeSelf());
  EXPECT_TRUE(w.quest->change1 && w.quest->change3);
  // The draw may repeat the same order; make a repeat impossible to miss by asking
  // for an amount no draw gives.
  w.quest->LineAmount(0) = 99;
  w.quest->OkChange();
  EXPECT_EQ(w.db->cash, 0);
  EXPECT_NE(w.db->count1_1, 99);
  EXPECT_FALSE(w.quest->change1 || w.quest->change3);
  EXPECT_FALSE(w.quest->changeMessage->activeSelf());
  EXPECT_EQ(w.Lines(3), (std::vector<int>{1, 10, 19, 10, 12, 5}));

  // Without cash: refused with the message, the order stays.
  w.quest->Change3();
  w.quest->OkChange();
  EXPECT_EQ(w.Lines(3), (std::vector<int>{1, 10, 19, 10, 12, 5}));
  EXPECT_FALSE(w.quest->change3);
  EXPECT_FALSE(w.quest->changeMessage->activeSelf());
  EXPECT_TRUE(w.gm->message->activeSelf());
  EXPECT_EQ(w.MessageText(), "You don't have enough Cash");

  // No order asked: nothing happens and the confirmation stays.
  w.gm->message->SetActive(false);
  w.quest->changeMessage->SetActive(true);
  w.quest->OkChange();
  EXPECT_TRUE(w.quest->changeMessage->activeSelf());
  EXPECT_FALSE(w.gm->message->activeSelf());
}

TEST(QuestTest, AStoredItemOutsideTheCatalogueIsNeverLookedUp) {
  CapturedLog log;
  TownWorld damaged([](engine::PreferencesStore& p) {
    PlayedSeed(StockList({}))(p);
    p.SetInt("quest1_1", 4800);
  });
  const auto lines = engine::Log::TakeCaptured();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "warning: orders: stored line 1 names item 4800, which is not in the catalogue; it pays nothing "
                      "and cannot be filled"),
            lines.end());
  Orders w(StockList({{1, 50}}));
  w.SetOrder(1, {{4800, 3}});
  w.SetOrder(2, {{-7, 3}, {1, 1}});
  w.Frames(2);
  EXPECT_EQ(w.RewardText(1), "0");
  w.quest->Receive1();
  w.quest->Receive2();
  EXPECT_TRUE(w.quest->notEnough->activeSelf());
  EXPECT_EQ(w.Stock(1), 50);
}

}  // namespace
