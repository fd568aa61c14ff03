// The town's features played by the headless driver from tests/scripts/, each on a
// played save of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/GameRun.h"
#include "tests/support/PlayedSave.h"

using nlohmann::json;

namespace {

// A file that cannot be opened gives an empty string here, without an error of its own.
std::string Script(const char* name) {
  std::ifstream in(std::string(FT_SOURCE_DIR) + "/tests/scripts/" + name);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// A save past the first run; `stock` pairs of item id and count.
engine::MemoryPreferences Played(std::initializer_list<std::pair<int, int>> stock = {}) {
  // The item key is set after Make, so the stock given here wins over whatever Make stored.
  engine::MemoryPreferences p = PlayedSave{}.Make();
  p.SetString("item", PlayedSave::StockList(stock));
  return p;
}

// Splits the save's comma-separated counts, where the position is the item id: "0,18,0" gives 18
// at index 1. std::stoi throws on an empty or non-numeric part, which fails the test.
std::vector<int> Ints(const json& list) {
  std::vector<int> v;
  std::stringstream in(list.get<std::string>());
  for (std::string part; std::getline(in, part, ',');) v.push_back(std::stoi(part));
  return v;
}

// The save is passed by address, so it has to outlive the run; a temporary argument does, as it
// lives until the calling statement ends. Tests read the answers by position, so a reporting step
// added to a script shifts their indexes.
std::vector<json> Play(const char* script, const engine::MemoryPreferences& save) {
  GameRun run(&save);
  return run.Script(Script(script));
}

TEST(TownScriptsTest, TheTownLevelButtonRaisesTheBuildingsInTheirOrder) {
  const auto lines = Play("town_level.txt", Played());
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0]["sprite"], "Road/landscapeTiles_083");
  EXPECT_FLOAT_EQ(lines[0]["pos"][1].get<float>(), 717.7f);
  for (int i : {1, 2, 4}) EXPECT_EQ(lines[static_cast<std::size_t>(i)]["sprite"], "Building/house") << i;
  EXPECT_EQ(lines[3]["sprite"], "Road/landscapeTiles_083");
  EXPECT_EQ(lines[5]["sprite"], "Building/house");
  EXPECT_EQ(lines[6]["visible"], true);
  EXPECT_EQ(lines[7]["visible"], false);
  EXPECT_EQ(lines[8]["build"], 4);
}

TEST(TownScriptsTest, AnOrderIsFilledRefusedAndReRolled) {
  engine::MemoryPreferences save = Played({{1, 30}, {11, 30}, {19, 3}});
  save.SetInt("cash", 8);
  // Order 1 asks for 12 of item 1 and the stock has 30, so it can be filled. Order 3 also needs 10
  // of item 19, where only 3 exist, and 5 of item 12, where there are none, so it must be refused.
  const std::pair<const char*, int> orders[] = {
      {"quest1_1", 1},  {"count1_1", 12}, {"quest2_1", 1},  {"count2_1", 20}, {"quest2_2", 11}, {"count2_2", 10},
      {"quest3_1", 1},  {"count3_1", 10}, {"quest3_2", 19}, {"count3_2", 10}, {"quest3_3", 12}, {"count3_3", 5},
      {"quest4_1", 19}, {"count4_1", 10}, {"quest4_2", 13}, {"count4_2", 5},  {"quest4_3", 14}, {"count4_3", 1}};
  for (auto [k, v] : orders) save.SetInt(k, v);
  const auto lines = Play("orders.txt", save);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0]["visible"], true);
  EXPECT_EQ(lines[1]["text"], "12");
  EXPECT_EQ(lines[2]["text"], "13");
  // 610 plus a tenth is 671, just as order 1's 12 coins become 13 once the fraction is dropped.
  EXPECT_EQ(lines[3]["text"], "671");  // 10 + 10 x 15 + 5 x 90 = 610
  const json& filled = lines[4];
  EXPECT_EQ(filled["money"], 13);
  EXPECT_EQ(filled["cash"], 9);
  EXPECT_EQ(Ints(filled["item"])[1], 18);
  // The slot must hold an order again, but its item is not fixed and could be 1 once more, so the
  // test asks only for a non-zero id.
  EXPECT_NE(filled["quest1_1"], 0);
  EXPECT_EQ(lines[5]["visible"], true);  // not enough for order 3
  EXPECT_EQ(lines[6]["visible"], true);
  EXPECT_EQ(lines[7]["visible"], false);
  EXPECT_EQ(lines[8]["cash"], 8);
  EXPECT_EQ(lines[8]["quest3_2"], 19) << "order 3 stays";
  EXPECT_EQ(lines[9]["visible"], false);
}

TEST(TownScriptsTest, TheRecipeBookShowsACardPerItem) {
  const auto lines = Play("recipes.txt", Played());
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0]["visible"], true);
  EXPECT_EQ(lines[1]["visible"], true);
  EXPECT_EQ(lines[2]["text"], "Fire");
  EXPECT_EQ(lines[3]["text"], "Time: 0H 0M 20S");
  EXPECT_EQ(lines[4]["sprite"], "ItemIcons/1");
  EXPECT_EQ(lines[5]["text"], "2");
  EXPECT_EQ(lines[6]["visible"], false);
  EXPECT_EQ(lines[7]["visible"], false);
  EXPECT_EQ(lines[8]["text"], "Free");
  EXPECT_EQ(lines[9]["text"], "Attendance compensation");
  EXPECT_EQ(lines[10]["visible"], false);
  EXPECT_EQ(lines[11]["visible"], false);
}

TEST(TownScriptsTest, TheShopSellsACoinPackAndAnItemAndRefusesWithoutCash) {
  engine::MemoryPreferences save = Played();
  save.SetInt("cash", 230);
  const auto lines = Play("shop.txt", save);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0]["visible"], true);
  EXPECT_EQ(lines[1]["visible"], true);
  EXPECT_EQ(lines[2]["visible"], false);
  EXPECT_EQ(lines[3]["money"], 300);
  // The coin pack takes 60 of the 230 cash and the item another 60, which leaves 110 when the
  // refusal appears.
  EXPECT_EQ(lines[3]["cash"], 170);
  EXPECT_EQ(lines[4]["visible"], true);
  EXPECT_EQ(lines[5]["cash"], 110);
  EXPECT_EQ(Ints(lines[5]["item"])[40], 1);
  EXPECT_EQ(lines[6]["text"], "You don't have enough Cash");
  EXPECT_EQ(lines[7]["visible"], false);
  EXPECT_EQ(lines[8]["visible"], false);
}

TEST(TownScriptsTest, TheCalendarGivesOneDayADay) {
  const auto lines = Play("calendar.txt", Played());
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0]["visible"], true);
  EXPECT_EQ(lines[1]["visible"], true);
  EXPECT_EQ(lines[2]["award"], 1);
  EXPECT_EQ(lines[2]["awardCount"], 1);
  // Only the nine characters of the date are compared; the time of day behind them is left open.
  EXPECT_EQ(lines[2]["awardTime"].get<std::string>().substr(0, 9), "2026,3,2,");
  EXPECT_EQ(Ints(lines[2]["item"])[1], 5);
  // A second try on the same day leaves the count at 1 and pays no item 3; the claim on the next
  // day raises it to 2 and adds one.
  EXPECT_EQ(lines[3]["awardCount"], 1);
  EXPECT_EQ(Ints(lines[3]["item"])[3], 0);
  EXPECT_EQ(lines[4]["visible"], false);
  EXPECT_EQ(lines[5]["visible"], false);
  EXPECT_EQ(lines[6]["visible"], true);
  EXPECT_EQ(lines[7]["awardCount"], 2);
  EXPECT_EQ(Ints(lines[7]["item"])[3], 1);
}

}  // namespace
