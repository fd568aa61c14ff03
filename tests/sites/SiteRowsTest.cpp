// The sixteen rows of Wood, Stone, Fire and Plywood.
#include <gtest/gtest.h>

#include <set>

#include "core/Database.h"
#include "core/GameManager.h"
#include "factory/FactorySite.h"
#include "sites/SiteRows1to4.h"
#include "tests/support/SiteWorld.h"

// Each product owns four consecutive slots, so copy 2 of product 3 sits at 4 * (3 - 1) + 2 = 10.
// Factory1_1 must be the one row here that is always built and takes its height from the scene.
TEST(SiteRows, EveryRowHasItsOwnSlotByTheFormula) {
  const auto& rows = SiteRows1to4();
  ASSERT_EQ(rows.size(), 16u);
  std::set<int> slots;
  for (const FactorySiteConfig& r : rows) {
    EXPECT_EQ(r.dbNum, 4 * (r.makeitem - 1) + r.copy) << r.className;
    EXPECT_EQ(r.className, "Factory" + std::to_string(r.makeitem) + "_" + std::to_string(r.copy));
    slots.insert(r.dbNum);
    EXPECT_FALSE(r.closingSite) << r.className;
    EXPECT_EQ(r.alwaysBuilt, r.className == "Factory1_1");
    EXPECT_EQ(r.tallFromScene, r.className == "Factory1_1");
  }
  // A set drops repeats, so matching 1 to 16 exactly shows that no two rows clash and no slot is
  // left out.
  EXPECT_EQ(slots, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST(SiteRows, EachSiteRunsWithExactlyItsRow) {
  SiteWorld w;
  for (const FactorySiteConfig& r : SiteRows1to4()) {
    FactorySite& s = w.Site(r.className);
    EXPECT_EQ(s.ComponentName(), r.className);
    EXPECT_EQ(std::make_tuple(s.makeitem, s.dbNum, s.buildCount1, s.buildCount2, s.buildCoins),
              std::make_tuple(r.makeitem, r.dbNum, r.buildCount1, r.buildCount2, r.buildCoins));
    // A row that takes its height from the scene is skipped, as its own number need not match
    // there.
    if (!r.tallFromScene) {
      EXPECT_EQ(s.tall, static_cast<float>(r.tall)) << r.className;
    }
  }
  // The catalogue gives the materials: Wood builds Wood and Stone sites, Wood and Stone
  // build Fire, Stone builds Plywood.
  EXPECT_EQ(std::make_pair(w.Site("Factory1_3").bItem1, w.Site("Factory1_3").bItem2), std::make_pair(1, 0));
  EXPECT_EQ(std::make_pair(w.Site("Factory2_1").bItem1, w.Site("Factory2_1").bItem2), std::make_pair(1, 0));
  EXPECT_EQ(std::make_pair(w.Site("Factory3_4").bItem1, w.Site("Factory3_4").bItem2), std::make_pair(1, 2));
  EXPECT_EQ(std::make_pair(w.Site("Factory4_2").bItem1, w.Site("Factory4_2").bItem2), std::make_pair(2, 0));
  // Two copies of one product share the recipe but not the slot.
  EXPECT_EQ(w.Site("Factory3_1").need1Count, w.Site("Factory3_2").need1Count);
  EXPECT_NE(w.Site("Factory3_1").dbNum, w.Site("Factory3_2").dbNum);
}

TEST(SiteRows, PlywoodIsBuiltWithStoneNotWood) {
  SiteWorld w;
  // There is plenty of Wood and money but no Stone, so only the material can hold back the first
  // Make.
  w.gm->item[1] = 100;
  w.db->money = 100;
  FactorySite& ply = w.Site("Factory4_1");
  ply.Make();
  // Product 4, copy 1 has slot 4 * (4 - 1) + 1 = 13.
  EXPECT_EQ(w.gm->sites[13].built, 0);
  // The second Make uses up all 25 Stone and takes 25 of the 100 money.
  w.gm->item[2] = 25;
  ply.Make();
  EXPECT_EQ(w.gm->sites[13].built, 1);
  EXPECT_EQ(w.gm->item[2], 0);
  EXPECT_EQ(w.gm->item[1], 100);
  EXPECT_EQ(w.db->money, 75);
}
