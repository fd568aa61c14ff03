/*
 * Checks how a Database moves its number and text fields to and from a store of preferences. The
 * tests load from an in-memory store, change fields, save, and compare what the store then holds.
 * List texts can also be marked as changed together with a source, and the source is asked to join
 * the text only when a read or a save needs it, so a group of tests counts those joins. The last
 * group makes one change of each kind after saves that had nothing new to write, and looks for it
 * in the store.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Database.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "tests/support/CapturedLog.h"

namespace {

// The fields are set before the load so that a load that merely skipped missing keys would fail
// here. Numbers fall back to 0, except reduceTime and sellPrice, which fall back to 1.
TEST(Database, FreshStoreLoadsTheDefaults) {
  engine::MemoryPreferences store;
  Database db;
  db.money = 77;  // whatever the scene gave it is replaced
  db.awardTime = "2020,1,1,0,0,0";
  db.DataLoad(store);
  EXPECT_EQ(db.money, 0);
  EXPECT_EQ(db.play, 0);
  EXPECT_EQ(db.reduceTime, 1);
  EXPECT_EQ(db.sellPrice, 1);
  EXPECT_EQ(db.awardTime, "0,0,0,0,0,0");
  for (const std::string* list :
       {&db.ItemText(), &db.Count(), &db.Fcount(), &db.Work(), &db.Locks(), &db.Goods(), &db.Times()})
    EXPECT_EQ(*list, "");
}

// The 8 texts are awardTime and the seven lists; the other 39 keys are numbers. Adding a field to
// the table changes these totals and the 47 expected elsewhere.
TEST(Database, SavesAll47KeysUnderTheirNamesAndTypes) {
  engine::MemoryPreferences store;
  Database db;
  db.DataLoad(store);
  db.DataSave(store);
  ASSERT_EQ(store.values().size(), 47u);
  int ints = 0, texts = 0;
  for (const auto& [key, value] : store.values()) (std::holds_alternative<int>(value) ? ints : texts)++;
  EXPECT_EQ(ints, 39);
  EXPECT_EQ(texts, 8);
  for (const char* key :
       {"maxId",      "play",      "award",       "awardCount", "awardTime",     "tutorialCount", "endCount",
        "quest1_1",   "quest4_3",  "count1_1",    "count4_3",   "build",         "money",         "cash",
        "reduceTime", "sellPrice", "package_Ads", "allMoney",   "allProduction", "score",         "xrow",
        "yrow",       "all",       "size",        "bmute",      "smute",         "item",          "count",
        "fcount",     "work",      "locks",       "goods",      "times"})
    EXPECT_TRUE(store.HasKey(key)) << key;
  EXPECT_EQ(store.GetInt("reduceTime", -1), 1) << "the stored settings are written back as loaded";
}

TEST(Database, EveryFieldRoundTripsThroughTheStore) {
  engine::MemoryPreferences store;
  Database a;
  a.DataLoad(store);
  // The 39 numbers take 100 to 138, so two keys that shared a field or a name would show up as a
  // wrong value. The checks on smute and quest2_2 also pin their places in the table, as last and
  // ninth number.
  int v = 100;
  // Every number field a value of its own, in table order: maxId 100 ... smute 138.
  for (const Database::Key& k : Database::Keys())
    if (!k.IsText()) a.*std::get<int Database::*>(k.field) = v++;
  a.awardTime = "2026,1,2,3,4,5";
  a.ItemText("1,2");
  a.Count("3");
  a.Fcount("4");
  a.Work("5");
  a.Locks("6");
  a.Goods("0,1,0,0,0,0");
  a.Times("2026,1,1,0,0,0");
  a.DataSave(store);
  a.DataSave(store);  // twice in one frame writes the same values

  Database b;
  b.DataLoad(store);
  // Saving the loaded copy into an empty store and comparing the stores whole covers every key,
  // including ones not named here.
  engine::MemoryPreferences again;
  b.DataSave(again);
  EXPECT_EQ(again.values(), store.values());
  EXPECT_EQ(b.smute, 138);
  EXPECT_EQ(b.quest2_2, 108);
  EXPECT_EQ(b.Times(), "2026,1,1,0,0,0");
}

}  // namespace

// A wrong kind costs only that key: the load goes on, and each bad key gives one line in the log.
// The text "12" is not converted to a number.
TEST(DatabaseLoad, AValueOfTheWrongKindIsReportedAndTheDefaultUsed) {
  CapturedLog log;
  engine::MemoryPreferences save;
  save.SetString("money", "12");
  save.SetInt("awardTime", 5);
  Database db;
  db.DataLoad(save);
  EXPECT_EQ(db.money, 0);
  EXPECT_EQ(db.awardTime, "0,0,0,0,0,0");
  auto lines = engine::Log::TakeCaptured();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("'awardTime' holds a number where a text belongs"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("'money' holds a text where a number belongs"), std::string::npos) << lines[1];
}

namespace {

// A source that counts its joins and joins the text it is given.
struct CountingSource : StoredListSource {
  std::string text;
  // Goes to MarkChanged beside the source and dies with it, which is how the Database knows not to
  // call a source that is gone.
  LifeToken life;
  // Mutable because JoinList is const, yet the calls must be counted.
  mutable std::vector<StoredList> joined;
  void JoinList(StoredList list, std::string& out) const override {
    joined.push_back(list);
    out = text;
  }
};

struct LateJoin : ::testing::Test {
  engine::MemoryPreferences store;
  Database db;
  CountingSource source;
  void SetUp() override {
    db.DataLoad(store);
    db.Count("0,0");
  }
};

// The text is taken at the read, not at the mark: after marks made at 0 to 99 the read gives "99".
// The second read finds nothing pending and joins nothing.
TEST_F(LateJoin, AListMarkedManyTimesIsJoinedOnceWhenRead) {
  for (int i = 0; i < 100; ++i) {
    source.text = std::to_string(i);
    db.MarkChanged(StoredList::Count, source, source.life);
  }
  EXPECT_TRUE(source.joined.empty()) << "nothing is joined before it is read";
  EXPECT_EQ(db.Count(), "99");
  EXPECT_EQ(db.Count(), "99");
  EXPECT_EQ(source.joined, std::vector<StoredList>{StoredList::Count});
  EXPECT_EQ(db.Fcount(), "") << "an unmarked list keeps its text";
}

TEST_F(LateJoin, TheSaveWritesWhatIsPending) {
  source.text = "3,4";
  db.MarkChanged(StoredList::Times, source, source.life);
  db.DataSave(store);
  EXPECT_EQ(store.GetString("times", "?"), "3,4");
  EXPECT_EQ(source.joined.size(), 1u);
}

// Setting or loading a text drops the pending mark, otherwise the later read would replace the
// newer text with "joined".
TEST_F(LateJoin, ATextSetOrLoadedAfterTheMarkWins) {
  source.text = "joined";
  db.MarkChanged(StoredList::Count, source, source.life);
  db.Count("set");
  EXPECT_EQ(db.Count(), "set");
  db.MarkChanged(StoredList::Work, source, source.life);
  store.SetString("work", "loaded");
  db.DataLoad(store);
  EXPECT_EQ(db.Work(), "loaded");
  EXPECT_TRUE(source.joined.empty());
}

// Pending lists belong to one source at a time. The change of source makes the first join at once,
// before any read, so its text is not lost.
TEST_F(LateJoin, AnotherSourceFirstJoinsWhatThePreviousOneLeftPending) {
  CountingSource second;
  source.text = "first";
  second.text = "second";
  db.MarkChanged(StoredList::Count, source, source.life);
  db.MarkChanged(StoredList::Work, second, second.life);
  EXPECT_EQ(source.joined, std::vector<StoredList>{StoredList::Count});
  EXPECT_EQ(db.Count(), "first");
  EXPECT_EQ(db.Work(), "second");
}

TEST_F(LateJoin, ASourceThatHasGoneLeavesTheLastText) {
  auto gone = std::make_unique<CountingSource>();
  gone->text = "joined";
  db.MarkChanged(StoredList::Count, *gone, gone->life);
  EXPECT_EQ(db.Count(), "joined");
  db.MarkChanged(StoredList::Count, *gone, gone->life);
  // The second mark is still pending when its source is destroyed. Read and save must both fall
  // back on the text of the earlier join.
  gone.reset();
  EXPECT_EQ(db.Count(), "joined");
  db.DataSave(store);
  EXPECT_EQ(store.GetString("count", "?"), "joined");
}

}  // namespace

namespace {

// A frame's save writes only what changed since the last one: every way a value changes
// must still reach the store, and a store the last save did not write gets every key.
struct SaveChange {
  const char* key;
  void (*change)(Database&);
  engine::PrefValue stored;
};

struct OneListSource : StoredListSource {
  LifeToken life;
  void JoinList(StoredList, std::string& out) const override { out = "0,7"; }
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its key.
void PrintTo(const SaveChange& c, std::ostream* os) {
  *os << c.key;
}

class SaveChanges : public testing::TestWithParam<SaveChange> {};

// The saves before the change leave the store up to date, so the third save must notice the one
// difference. The other store was never written and must get all 47 keys, not just the changed
// one.
TEST_P(SaveChanges, ReachTheStoreAfterAnUnchangedFrame) {
  engine::MemoryPreferences store;
  Database db;
  db.DataLoad(store);
  db.DataSave(store);
  db.DataSave(store);
  GetParam().change(db);
  db.DataSave(store);
  EXPECT_EQ(store.values().at(GetParam().key), GetParam().stored);
  engine::MemoryPreferences other;
  db.DataSave(other);
  EXPECT_EQ(other.values().size(), 47u);
  EXPECT_EQ(other.values().at(GetParam().key), GetParam().stored);
}

// At namespace scope because the lambdas are plain function pointers and cannot capture, and
// because it must still exist when the tests run.
OneListSource source;

INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveChanges,
    testing::Values(SaveChange{"money", [](Database& d) { d.money = 5; }, 5},
                    SaveChange{"smute", [](Database& d) { d.smute = 1; }, 1},
                    SaveChange{"awardTime", [](Database& d) { d.awardTime = "2026,3,1,0,0,0"; }, "2026,3,1,0,0,0"},
                    SaveChange{"goods", [](Database& d) { d.Goods("1,0,0,0,0,0"); }, "1,0,0,0,0,0"},
                    SaveChange{"count", [](Database& d) { d.MarkChanged(StoredList::Count, source, source.life); },
                               "0,7"}));

}  // namespace
