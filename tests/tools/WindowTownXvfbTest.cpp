// THE TOWN'S FEATURES BY MOUSE in the real window: the calendar, an order, a recipe, a
// coin pack and the town level, each opened from the town screen with real X input on
// a virtual display, once bare and once under a window manager; the save after quitting
// holds what was done. A headless twin stepped by the same taps says where to click and
// what the window should show, as in the roads' window tests.
#include "engine/SqlitePreferences.h"
#include "tests/support/PlayedSave.h"
#include "tests/tools/XvfbGame.h"

namespace {

using namespace xvfb;
// A save past the first run: 30 Wood, 100 cash, order 1 asks for 12 Wood, the calendar
// at day 1, the town level 0.
void WritePlayedSave(const std::string& file) {
  engine::SqlitePreferences p(file);
  PlayedSave{}.WriteTo(p);
  for (auto [k, v] : std::initializer_list<std::pair<const char*, int>>{
           {"cash", 100},    {"money", 7},     {"quest1_1", 1},  {"count1_1", 12}, {"quest2_1", 2},
           {"count2_1", 10}, {"quest2_2", 11}, {"count2_2", 10}, {"quest3_1", 2},  {"count3_1", 10},
           {"quest3_2", 19}, {"count3_2", 10}, {"quest3_3", 12}, {"count3_3", 5},  {"quest4_1", 19},
           {"count4_1", 10}, {"quest4_2", 13}, {"count4_2", 5},  {"quest4_3", 14}, {"count4_3", 1}})
    p.SetInt(k, v);
  p.SetString("item", PlayedSave::StockList({{1, 30}}));
  p.Flush();
}

using WindowTownChild = WindowTest;

TEST_F(WindowTownChild, EachFeatureByMouse) {
  const std::string save = w.dir + "/town.db";
  WritePlayedSave(save);
  CopySave(save, w.dir + "/twin.db");
  ASSERT_NO_FATAL_FAILURE(Launch(save, "town", w.dir + "/twin.db", 3));
  // A window manager frames and moves the window after it appears: wait until it stays put.
  w.Settle();
  ASSERT_TRUE(Shows({"StartClick"}, "title")) << "no title screen: " << worst << "\n" << ReadFile(w.log);

  const std::vector<Move> moves = {
      // The calendar has opened itself behind the title: day 1 is taken.
      {"StartClick", "frames 31", {"dailyPanel/Box/buttonPanel/0"}, ""},
      {"Day1", "frames 31", {"Day1", "Day2"}, "window-calendar.png"},
      {"dailyPanel/Box/Closes", "", {"Open", "onClick"}, ""},
      // Order 1: twelve of the Wood delivered.
      {"Open", "", {"quest/Box/Order1", "quest/Box/Order2"}, "window-orders.png"},
      {"Receive1", "frames 8", {"quest/Box/Order2", "Reward2"}, ""},
      {"quest/Box/Close", "", {"CombinationOpen"}, ""},
      // Fire's recipe card.
      {"CombinationOpen", "", {"RecipeGrid"}, ""},
      {"RecipeGrid/2", "frames 1", {"combinationPanel1"}, "window-recipes.png"},
      {"combinationPanel/Box/Closes", "", {"CashShopOpen"}, ""},
      // The first coin pack.
      {"CashShopOpen", "", {"CoinOpen", "ItemOpen"}, ""},
      {"CoinOpen", "", {"coinScroll"}, ""},
      {"Coin1", "", {"buyMessage/Box"}, "window-shop.png"},
      {"Buy", "frames 8", {"coinScroll", "cashText", "moneyText"}, ""},
      {"cashShop/Box/Closes", "", {"onClick"}, ""},
      // Two steps of the town level, and the laboratory.
      {"onClick", "frames 2", {"build1"}, ""},
      {"onClick", "frames 2", {"build1", "build2", "build3"}, ""},
      {"Open_3", "", {"laboratory/Box"}, ""},
      {"laboratory/Box/Close", "", {"build2", "Open_3"}, ""},
  };
  ASSERT_NO_FATAL_FAILURE(Play(moves, 20s));

  ASSERT_EQ(w.Quit(), 0) << ReadFile(w.log);
  const auto stock = Split(Stored(save, "item"), ',');
  ASSERT_GT(stock.size(), 1u) << "no stock list in the save";
  EXPECT_EQ(stock[1], "23") << "30 Wood, 5 from the calendar, 12 delivered";
  EXPECT_EQ(Stored(save, "awardCount"), "1");
  EXPECT_EQ(Stored(save, "award"), "1");
  EXPECT_EQ(Stored(save, "cash"), "41") << "100 + 1 for the order - 60 for the pack";
  EXPECT_EQ(Stored(save, "money"), "320") << "7 + 13 for the order + 300 from the pack";
  EXPECT_EQ(Stored(save, "build"), "2");
  EXPECT_NE(Stored(save, "count1_1"), "") << "a new order 1";
}

TEST(WindowTown, EachFeatureByMouse) {
  RunInXvfb({.filter = "WindowTownChild.*", .folder = "town_xvfb_bare"});
}

TEST(WindowTown, EachFeatureByMouseUnderAWindowManager) {
  RunInXvfb({.filter = "WindowTownChild.*", .folder = "town_xvfb_wm", .windowManager = "openbox"});
}

}  // namespace
