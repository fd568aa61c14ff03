/*
 * Checks the item catalogue that Build fills from a time divisor, a price factor, the stock list
 * and the icon resources. Times and prices are derived anew at each Build, while the records
 * themselves stay at their addresses. The tests look items up by using the id as the index, so
 * that match is checked as well. The last test fills the list to its fixed capacity and expects
 * one more entry to be refused with a log line.
 */
#include <gtest/gtest.h>

#include "core/ItemDatabase.h"
#include "engine/Resources.h"
#include "tests/support/CapturedLog.h"

namespace {

// One row: the divisor, the item's id and the seconds expected for that pair.
struct TimeCase {
  int reduceTime;
  int id;
  int seconds;
};

TEST(ItemDatabase, ProductionTimesFollowTheDivisor) {
  // Division drops the remainder: item 1 takes 4 s, so a divisor of 3 gives 1, and item 9 gives
  // 280 for 2 but 186 for 3. A zero or negative divisor gives 0, and items 39 and 47 have no time
  // to divide.
  const TimeCase cases[] = {
      {1, 1, 4},   {1, 35, 14400}, {2, 1, 2},  {2, 9, 280}, {2, 35, 7200}, {3, 1, 1},  {3, 3, 6},
      {3, 9, 186}, {0, 1, 0},      {0, 38, 0}, {-2, 35, 0}, {1, 39, 0},    {3, 47, 0},
  };
  for (const TimeCase& c : cases) {
    ItemDatabase catalogue;
    catalogue.Build(c.reduceTime, 1, {}, nullptr);
    EXPECT_EQ(catalogue.items[c.id].timeValue, c.seconds) << "id " << c.id << " reduceTime " << c.reduceTime;
  }
}

TEST(ItemDatabase, ZeroDivisorGivesZeroForEveryItem) {
  ItemDatabase catalogue;
  catalogue.Build(0, 1, {}, nullptr);
  for (const Item& item : catalogue.items) EXPECT_EQ(item.timeValue, 0) << item.itemName;
}

TEST(ItemDatabase, PricesFollowTheFactor) {
  ItemDatabase catalogue;
  catalogue.Build(1, 2, {}, nullptr);
  EXPECT_EQ(catalogue.items[10].itemPrice, 16);  // Iron Sawtooth
  EXPECT_EQ(catalogue.items[46].itemPrice, 20);  // Amethyst
  EXPECT_EQ(catalogue.items[0].itemPrice, 0);
  // Rebuilding the same catalogue must start from the base prices; a factor applied on top of the
  // earlier 2 would not give 1 here.
  catalogue.Build(1, 1, {}, nullptr);
  EXPECT_EQ(catalogue.items[1].itemPrice, 1);
  EXPECT_EQ(catalogue.items[35].itemPrice, 4700);
  // 4700 times 1,000,000,000 is far beyond an int, so the price stops at the largest int and does
  // not wrap round.
  catalogue.Build(1, 1'000'000'000, {}, nullptr);
  EXPECT_EQ(catalogue.items[35].itemPrice, 2147483647) << "a huge factor saturates";
}

TEST(ItemDatabase, HoldsFortyEightEntriesByIdWithStockAndIcons) {
  engine::Resources resources;
  // Only item 7 gets an icon, which lets item 8 stand for the missing one.
  resources.AddSprite({"ItemIcons/7", 1, 1, {0}});
  std::vector<int> stock(48, 0);
  stock[1] = 30;
  ItemDatabase catalogue;
  catalogue.Build(1, 1, stock, &resources);
  ASSERT_EQ(catalogue.items.size(), 48u);
  for (int k = 0; k < 48; ++k) EXPECT_EQ(catalogue.items[k].id, k);
  EXPECT_EQ(catalogue.items[0].itemValue, 0);
  EXPECT_EQ(catalogue.items[0].itemName, "");
  EXPECT_EQ(catalogue.items[1].itemCount, 30);
  EXPECT_EQ(catalogue.items[11].itemName, "lithium");
  EXPECT_EQ(catalogue.items[36].itemName, "Factory Design Drawings1");
  EXPECT_NE(catalogue.items[7].itemImage, nullptr);
  EXPECT_EQ(catalogue.items[8].itemImage, nullptr) << "a missing icon leaves none";
  const Item& semi = catalogue.items[18];
  EXPECT_EQ((std::array{semi.itemNeed1, semi.itemNeed2, semi.itemNeed3}), (std::array{8, 16, 17}));
  EXPECT_EQ((std::array{semi.need1Count, semi.need2Count, semi.need3Count}), (std::array{5, 1, 1}));
  EXPECT_EQ((std::array{semi.bItemNeed1, semi.bItemNeed2}), (std::array{13, 19}));
  for (int k = 39; k <= 47; ++k) {
    EXPECT_EQ(catalogue.items[k].itemNeed1 + catalogue.items[k].bItemNeed1, 0) << k;
    EXPECT_EQ(catalogue.items[k].itemValue, 1) << k;
  }
}

TEST(ItemDatabase, NegativeIdAddsNothing) {
  ItemDatabase catalogue;
  catalogue.Add(1, -1, 0, "x", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
  EXPECT_TRUE(catalogue.items.empty());
}

}  // namespace

TEST(ItemDatabase, RecordsStayInPlaceWhenRebuiltAndAFullCatalogueRefusesMore) {
  // Warehouse cells hold pointers to these records.
  CapturedLog log;
  ItemDatabase catalogue;
  catalogue.Build(1, 1, {}, nullptr);
  const Item* seventh = &catalogue.items[7];
  // A copy, because the rebuild writes to the record behind the pointer and a reference would be
  // compared with itself.
  const std::string name = seventh->itemName;
  catalogue.Build(2, 3, {0, 5}, nullptr);
  EXPECT_EQ(&catalogue.items[7], seventh);
  EXPECT_EQ(seventh->itemName, name);
  // Each filler takes the current size as its id, which keeps id and index equal up to the last
  // free place.
  while (!catalogue.items.full())
    catalogue.Add(1, static_cast<int>(catalogue.items.size()), 1, "extra", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
  EXPECT_EQ(&catalogue.items[7], seventh);
  catalogue.Add(1, 999, 1, "one too many", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
  EXPECT_EQ(catalogue.items.size(), ItemList::kCapacity);
  EXPECT_EQ(catalogue.items[ItemList::kCapacity - 1].itemName, "extra");
  auto lines = engine::Log::TakeCaptured();
  // A single line means that both builds and all the fillers logged nothing.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("'one too many' (id 999) is left out"), std::string::npos) << lines[0];
}
