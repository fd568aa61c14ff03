/*
 * Tests how the game manager's items and site progress are written to the store as text lists and
 * read back at a later start. A fixture holds one store that successive managers share, so
 * whatever a restarted manager knows has come through that store. The cases cover the first run, a
 * reset during the tutorial, a full round trip, a grown catalogue and damaged lists. Log capture
 * is on throughout, because the number of warnings is part of what is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Database.h"
#include "core/DateTime.h"
#include "core/GameManager.h"
#include "core/SaveLists.h"
#include "engine/Log.h"
#include "tests/support/SiteTexts.h"

namespace {

// A game manager with its save store, sized for the full catalogue; no scene needed.
struct Lists : testing::Test {
  // Each manager holds only a pointer to this store, so it has to outlive them; Restart hands the
  // same one to the next manager.
  Database db;
  GameManager gm;
  void SetUp() override {
    engine::Log::SetCapture(true);
    // Drops lines left from before, so that Warnings counts this test's only.
    engine::Log::TakeCaptured();
    gm.db = &db;
    // The highest id sets both sizes: 47 gives 48 items (0 to 47) and 47 * 4 + 1 = 189 sites.
    gm.Allocate(47);
  }
  void TearDown() override { engine::Log::SetCapture(false); }
  // A later start: fresh arrays, then the stored lists read back.
  GameManager Restart() {
    GameManager next;
    next.db = &db;
    next.Allocate(47);
    next.RestoreState();
    return next;
  }
  // Reading empties the captured log, so a second call returns only what was logged since the
  // first.
  static std::vector<std::string> Warnings() {
    std::vector<std::string> w;
    for (auto& line : engine::Log::TakeCaptured())
      if (line.rfind("warning", 0) == 0) w.push_back(line);
    return w;
  }
};

// The separator goes between units only: "0" three times with "," gives "0,0,0", and a count of 0
// gives an empty string.
std::string Repeat(const std::string& unit, int n, const std::string& sep) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? sep : "") + unit;
  return s;
}

TEST_F(Lists, FirstRunWritesZeroListsOfTheirLengths) {
  gm.RestoreState();
  EXPECT_EQ(db.ItemText(), Repeat("0", 48, ","));
  EXPECT_EQ(db.ItemText().size(), 95u);
  for (const std::string* list : {&db.Count(), &db.Fcount(), &db.Work(), &db.Locks()}) {
    EXPECT_EQ(list->size(), 377u);
    EXPECT_EQ(*list, Repeat("0", 189, ","));
  }
  EXPECT_EQ(db.Goods(), Repeat("0,0,0,0,0,0", 189, "/"));
  EXPECT_EQ(db.Goods().size(), 2267u);
  EXPECT_EQ(db.Times().size(), 2267u);
  EXPECT_EQ(db.maxId, 47);
  EXPECT_EQ((std::array{db.xrow, db.yrow, db.size, db.cash}), (std::array{5, 10, 50, 1}));
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(Lists, RestartDuringTheTutorialWipesStockButKeepsMoney) {
  db.play = 0;
  db.money = 500;
  db.tutorialCount = 7;
  db.size = 90;
  db.cash = 40;
  // The short list is never judged as damaged here: with play at 0 the stock is wiped whatever it
  // holds.
  db.ItemText("0,12,3");
  GameManager next = Restart();
  EXPECT_EQ(next.item[1], 0);
  EXPECT_EQ(db.ItemText(), Repeat("0", 48, ","));
  EXPECT_EQ((std::array{db.money, db.tutorialCount, db.size, db.cash}), (std::array{500, 7, 50, 1}));
}

TEST_F(Lists, TwelveWoodIsTheSecondValue) {
  gm.item[1] = 12;
  gm.ItemSave();
  EXPECT_EQ(db.ItemText().substr(0, 9), "0,12,0,0,");
  EXPECT_EQ(std::count(db.ItemText().begin(), db.ItemText().end(), ','), 47);
}

TEST_F(Lists, EveryStoredListRoundTrips) {
  db.play = 1;
  // Set by hand because this test skips the first run that would have stored it.
  db.maxId = 47;
  for (std::size_t i = 0; i < gm.item.size(); ++i) gm.item[i] = static_cast<int>(i * 3);
  for (std::size_t i = 0; i < gm.sites.size(); ++i) {
    // The four values follow different patterns, so two lists swapped on saving or loading would
    // not compare equal.
    gm.sites[i].queued = static_cast<int>(i % 7);
    gm.sites[i].finished = static_cast<int>(i % 5);
    gm.sites[i].working = static_cast<int>(i % 2);
    gm.sites[i].built = static_cast<int>((i / 2) % 2);
    // Every third site keeps its default outputs and end time, so untouched groups make the trip
    // too.
    if (i % 3) {
      gm.sites[i].outputs = {0, 1, 1, 0, 0, 0};
      gm.sites[i].end = {2026, 12, 31, 23, 59, static_cast<int>(i % 60)};
    }
  }
  gm.item[5] = -4;  // a negative count survives too
  gm.ItemSave();
  gm.CountsSave();
  gm.WorkSave();
  gm.LockSave();
  gm.CompletionSave();
  gm.TimeArraySave();
  GameManager next = Restart();
  EXPECT_EQ(next.item, gm.item);
  EXPECT_TRUE(next.sites == gm.sites);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(Lists, CatalogueGrowthFromThirtyEightFillsTheNewSlots) {
  // Shrinks the manager to 38 * 4 + 1 = 153 sites, so 152 is the last old index and 153 to 188 are
  // new.
  gm.Allocate(38);
  gm.RestoreState();  // a first run written by the smaller catalogue
  ASSERT_EQ(db.maxId, 38);
  // Marks every old site, so that kept groups can be told from the zeros filled in after them.
  for (SiteProgress& p : gm.sites) p.outputs = {1, 0, 0, 0, 0, 0};
  gm.CompletionSave();
  gm.TimeArraySave();
  db.play = 1;
  GameManager next = Restart();
  EXPECT_EQ(db.maxId, 47);
  EXPECT_EQ(OutputsText(next, 152), "1,0,0,0,0,0");
  for (int i = 153; i <= 188; ++i) {
    EXPECT_EQ(OutputsText(next, i), "0,0,0,0,0,0") << i;
    EXPECT_EQ(EndText(next, i), "0,0,0,0,0,0") << i;
  }
  EXPECT_EQ(db.Goods(), Repeat("1,0,0,0,0,0", 153, "/") + "/" + Repeat("0,0,0,0,0,0", 36, "/")) << "saved at once";
  EXPECT_EQ(db.Times().size(), 2267u);
  EXPECT_TRUE(Warnings().empty()) << "growth is no fault";
}

struct BadListCase {
  const char* what;
  int storedMaxId;
  std::string item;
  std::string goods;
  int wood;           // item[1] after the start
  int lastItem;       // item[47]
  // Expected text of group 1 of the goods list, as the restarted manager holds it.
  const char* slot1;  // completion[1]
  int warnings;
};

class BadLists : public Lists, public testing::WithParamInterface<BadListCase> {};

TEST_P(BadLists, ReadWhatIsValidAndWarnOncePerList) {
  const BadListCase& c = GetParam();
  const std::string zeros189 = Repeat("0", 189, ",");
  db.play = 1;
  db.maxId = c.storedMaxId;
  db.ItemText(c.item);
  // The remaining lists are sound and of full length, so any warning stems from the case's own
  // values.
  db.Count(zeros189);
  db.Fcount(zeros189);
  db.Work(zeros189);
  db.Locks(zeros189);
  db.Goods(c.goods);
  db.Times(Repeat("2026,1,1,0,0,0", 189, "/"));
  GameManager next = Restart();
  EXPECT_EQ(next.item.size(), 48u);
  EXPECT_EQ(next.item[1], c.wood) << c.what;
  EXPECT_EQ(next.item[47], c.lastItem) << c.what;
  EXPECT_EQ(OutputsText(next, 1), c.slot1) << c.what;
  EXPECT_EQ(next.sites.size(), 189u);
  EXPECT_EQ(static_cast<int>(Warnings().size()), c.warnings) << c.what;
  EXPECT_LE(db.maxId, 47);
}

// The 1 in each group tells a value that was read from a default zero.
const std::string kGoods = Repeat("0,1,0,0,0,0", 189, "/");

// A bad number costs only its own place: "0,x,3,..." leaves item 1 at 0 while item 47 still reads
// 9. A bad site group is zeroed whole, so "1,x,0,0,0,0" loses its 1 too. Surplus is cut: 62 values
// fill 48 places. With 47 stored as the highest id, 100 groups where 189 are due is a fault,
// unlike the silent growth from 38.
INSTANTIATE_TEST_SUITE_P(
    Store, BadLists,
    testing::Values(
        BadListCase{"sound", 47, "0,5," + Repeat("0", 45, ",") + ",9", kGoods, 5, 9, "0,1,0,0,0,0", 0},
        BadListCase{"non-integer part", 47, "0,x,3," + Repeat("0", 44, ",") + ",9", kGoods, 0, 9, "0,1,0,0,0,0", 1},
        BadListCase{"empty list", 47, "", kGoods, 0, 0, "0,1,0,0,0,0", 1},
        BadListCase{"longer than the array", 47, "0,5," + Repeat("7", 60, ","), kGoods, 5, 7, "0,1,0,0,0,0", 1},
        BadListCase{"stored maxId above 47", 50, "0,5," + Repeat("7", 49, ","), Repeat("0,1,0,0,0,0", 201, "/"), 5, 7,
                    "0,1,0,0,0,0", 3},
        BadListCase{"broken site texts", 47, "0,5," + Repeat("0", 46, ","),
                    "0,0,0,0,0,0/1,x,0,0,0,0/" + Repeat("0,1,0,0,0,0", 187, "/"), 5, 0, "0,0,0,0,0,0", 1},
        BadListCase{"too few groups", 47, "0,5," + Repeat("0", 46, ","), Repeat("0,1,0,0,0,0", 100, "/"), 5, 0,
                    "0,1,0,0,0,0", 1},
        BadListCase{"negative stored maxId", -3, "0,5," + Repeat("0", 46, ","), "", 5, 0, "0,0,0,0,0,0", 1}));

// The caller's vector fixes how much is read: five values into three places drop 2, and three
// groups into two places drop 1.
TEST(SaveListsParse, NeverWritesPastTheArray) {
  std::vector<int> values(3, 0);
  const SaveLists::Report r = SaveLists::ParseInts("1,2,3,4,5", values);
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(r.droppedParts, 2);
  std::vector<std::string> groups(2);
  EXPECT_EQ(SaveLists::ParseGroups("a/b/c", groups).droppedParts, 1);
  EXPECT_EQ(groups, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
