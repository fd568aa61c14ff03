// The attendance calendar against a clock the test sets: claims, the 24-hour lock, the
// cycle of 28 days and restarts.
#include <gtest/gtest.h>

#include "core/Database.h"
#include "core/GameManager.h"
#include "core/TimeManager.h"
#include "engine/Widgets.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/SiteWorld.h"
#include "town/DailyAward.h"

namespace {

const DateTimeRecord kStart{2026, 3, 1, 10, 0, 0};

struct Calendar : SiteWorld {
  explicit Calendar(const engine::MemoryPreferences& save = PlayedSave()) : SiteWorld(save, kStart) {
    daily = engine->scene().Find("GameManager")->GetComponent<DailyAward>();
  }
  DailyAward* daily = nullptr;
  // Runs frames until the calendar task has made one more pass (0.5 s of game time).
  void TaskPass() { Frames(31); }
  bool Open() const { return daily->dailyPanel->activeSelf(); }
  std::string Marks() const {
    std::string s;
    for (engine::GameObject* b : daily->buttons) s += b->GetChild(DailyAward::kDayTaken)->activeSelf() ? 'x' : '.';
    return s;
  }
  int Stock(int id) const { return gm->item[static_cast<std::size_t>(id)]; }
  bool Told(const char* text) const {
    engine::GameObject* m = daily->message;
    return m->activeSelf() && m->GetChild(0)->GetChild(0)->GetComponent<engine::Text>()->text == text;
  }
  // Fills the warehouse to `all` units of Stone and lets the save task count them.
  void Fill(int all) {
    gm->item[2] = all;
    Pass();
    ASSERT_EQ(db->all, all);
  }
};

engine::MemoryPreferences Save(int play, int award, int awardCount, const std::string& awardTime) {
  engine::MemoryPreferences save = SiteWorld::PlayedSave();
  save.SetInt("play", play);
  save.SetInt("award", award);
  save.SetInt("awardCount", awardCount);
  save.SetString("awardTime", awardTime);
  return save;
}

TEST(DailyAwardTest, TheFirstRunWaitsThenTheFirstClaimGivesFiveWoodAndLocksADay) {
  Calendar w(Save(0, 0, 0, "0,0,0,0,0,0"));
  w.TaskPass();
  EXPECT_FALSE(w.Open());
  w.daily->Click();  // the first run hands out nothing
  EXPECT_EQ(w.Stock(1), 0);
  EXPECT_EQ(w.db->award, 0);
  w.daily->Open();
  EXPECT_TRUE(w.Open());
  w.daily->Closes();
  EXPECT_FALSE(w.Open());
  w.daily->Closes();  // already closed: nothing

  w.db->play = 1;  // the tutorial's last step
  w.TaskPass();
  EXPECT_TRUE(w.Open());
  w.daily->Click();
  EXPECT_EQ(w.Stock(1), 5);
  EXPECT_EQ(w.db->award, 1);
  EXPECT_EQ(w.db->awardCount, 1);
  EXPECT_EQ(w.db->awardTime, "2026,3,2,10,0,0");
  EXPECT_EQ(w.db->ItemText().substr(0, 4), "0,5,");
  EXPECT_EQ(w.Marks(), std::string(28, '.'));
  w.TaskPass();
  EXPECT_EQ(w.Marks(), "x" + std::string(27, '.'));
  // A second click while locked does nothing.
  w.daily->Click();
  EXPECT_EQ(w.Stock(1), 5);
  EXPECT_EQ(w.db->awardCount, 1);
  // Closing it keeps it closed for the rest of the run.
  w.daily->Closes();
  w.Advance(86400);
  w.TaskPass();
  w.TaskPass();
  EXPECT_EQ(w.db->award, 0);
  EXPECT_FALSE(w.Open());
}

TEST(DailyAwardTest, TheLastRoomTakesAllFiveWood) {
  Calendar w;
  w.Fill(49);
  w.daily->Click();
  EXPECT_EQ(w.Stock(1), 5);
  w.Pass();
  EXPECT_EQ(w.db->all, 54);
}

TEST(DailyAwardTest, AFullWarehouseRefusesAnItemDayButAnyCashDayIsPaid) {
  {
    Calendar w(Save(1, 0, 1, "0,0,0,0,0,0"));  // day 2: one Fire
    w.Fill(50);
    w.daily->Click();
    EXPECT_TRUE(w.Told("Not enough space"));
    EXPECT_EQ(w.Stock(3), 0);
    EXPECT_EQ(w.db->award, 0);
    EXPECT_EQ(w.db->awardCount, 1);
  }
  for (auto [count, cash] : {std::pair{3, 5}, {10, 10}, {17, 15}, {24, 20}}) {
    SCOPED_TRACE(count);
    Calendar w(Save(1, 0, count, "0,0,0,0,0,0"));
    w.db->cash = 2;
    w.Fill(50);
    w.daily->Click();
    EXPECT_TRUE(w.Told("Not enough space"));
    EXPECT_EQ(w.db->cash, 2 + cash);
    EXPECT_EQ(w.db->award, 1);
    EXPECT_EQ(w.db->awardCount, count + 1);
  }
}

TEST(DailyAwardTest, TheLockEndsWhenTheClockReachesItsEndExactly) {
  Calendar w;
  w.daily->Click();
  w.Advance(86399);
  w.TaskPass();
  EXPECT_EQ(w.db->award, 1);
  w.Advance(1);
  w.TaskPass();
  EXPECT_EQ(w.db->award, 0);
  w.daily->Click();
  EXPECT_EQ(w.Stock(3), 1) << "day 2 gives one Fire";
}

TEST(DailyAwardTest, WaitingSeveralDaysGivesOnlyTheNextDay) {
  Calendar w;
  w.daily->Click();
  w.Advance(5 * 86400);
  w.TaskPass();
  w.daily->Click();
  w.daily->Click();
  EXPECT_EQ(w.db->awardCount, 2);
  EXPECT_EQ(w.Stock(1), 5);
  EXPECT_EQ(w.Stock(3), 1);
  EXPECT_EQ(w.Stock(7), 0);
}

TEST(DailyAwardTest, EveryDayOfACycleThenANewCycleFromDayOne) {
  Calendar w;
  w.db->size = 1000;
  for (int day = 0; day < DailyAward::kDays; ++day) {
    w.daily->Click();
    w.Advance(86400);
    w.TaskPass();
  }
  // 50 cash and 28 units over the cycle.
  EXPECT_EQ(w.db->cash, 50);
  int units = 0;
  for (int id = 1; id <= 47; ++id) units += w.Stock(id);
  EXPECT_EQ(units, 5 + 23);
  EXPECT_EQ(w.Stock(39), 3);
  EXPECT_EQ(w.Stock(47), 1);
  // The last lock ran out at the last pass; the next one starts the new cycle.
  EXPECT_EQ(w.db->award, 0);
  EXPECT_EQ(w.db->awardCount, 28);
  EXPECT_EQ(w.Marks(), std::string(28, 'x'));
  w.daily->Click();  // all days taken, the new cycle not started: nothing
  EXPECT_EQ(w.Stock(1), 5);
  w.TaskPass();
  EXPECT_EQ(w.db->awardCount, 0);
  EXPECT_EQ(w.Marks(), std::string(28, '.'));
  w.daily->Click();
  EXPECT_EQ(w.Stock(1), 10);
}

TEST(DailyAwardTest, ARestartWhileLockedOpensTheWindowWhenTheLockRunsOut) {
  Calendar w(Save(1, 1, 5, "2026,3,1,10,0,30"));
  EXPECT_FALSE(w.Open());
  EXPECT_EQ(w.Marks(), "xxxxx" + std::string(23, '.'));
  w.Advance(29);
  w.TaskPass();
  EXPECT_FALSE(w.Open());
  w.Advance(1);
  w.TaskPass();
  EXPECT_EQ(w.db->award, 0);
  w.TaskPass();
  EXPECT_TRUE(w.Open());
}

TEST(DailyAwardTest, ARestartAfterTheLastDayShowsAllMarksThenANewCycle) {
  Calendar w(Save(1, 0, 28, "2026,2,1,0,0,0"));
  EXPECT_TRUE(w.Open());
  EXPECT_EQ(w.Marks(), std::string(28, 'x'));
  w.TaskPass();
  EXPECT_EQ(w.db->awardCount, 0);
  EXPECT_EQ(w.Marks(), std::string(28, '.'));
}

TEST(DailyAwardTest, ADamagedStoredStateIsLoggedAndKeptInRange) {
  CapturedLog log;
  Calendar w(Save(1, 1, 99, "yesterday"));
  const auto lines = engine::Log::TakeCaptured();
  auto has = [&](const char* what) {
    for (const auto& l : lines)
      if (l.find(what) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("calendar: stored lock end 'yesterday' is not a date-time"));
  EXPECT_TRUE(has("calendar: stored day count 99 is outside 0..28"));
  EXPECT_EQ(w.db->awardCount, 28);
  // The lock of an unreadable end runs out at once; then a new cycle starts.
  w.TaskPass();
  w.TaskPass();
  w.TaskPass();
  EXPECT_EQ(w.db->award, 0);
  EXPECT_EQ(w.db->awardCount, 0);
}

TEST(DailyAwardTest, CashStopsAtTheTopOfTheIntRange) {
  Calendar w(Save(1, 0, 3, "0,0,0,0,0,0"));
  w.db->cash = 2147483645;
  w.daily->Click();
  EXPECT_EQ(w.db->cash, 2147483647);
}

}  // namespace
