#include <gtest/gtest.h>

#include <limits>

#include "engine/Engine.h"

using namespace engine;

namespace {
void RunFrames(Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.Frame(1.0 / 60);
}
}  // namespace

TEST(SchedulerTest, GameWaitsStopAtTimeScaleZeroWhileRealWaitsGoOn) {
  Engine e;
  e.Boot();
  int game = 0, real = 0;
  e.scheduler.After(0.1, Clock::Game, [&] { ++game; });
  e.scheduler.After(0.1, Clock::Real, [&] { ++real; });
  e.time.timeScale = 0;
  RunFrames(e, 30);
  EXPECT_EQ(game, 0);
  EXPECT_EQ(real, 1);
  e.time.timeScale = 1;
  RunFrames(e, 7);
  EXPECT_EQ(game, 1);
}

TEST(SchedulerTest, RepeatingRoutineRunsOncePerIntervalAndFirstPassAtOnce) {
  Engine e;
  e.Boot();
  int passes = 0;
  std::function<void()> task = [&] {
    ++passes;
    e.scheduler.After(0.1, Clock::Game, task);
  };
  e.scheduler.After(0, Clock::Game, task);
  e.Frame(1.0 / 60);
  EXPECT_EQ(passes, 1);
  RunFrames(e, 59);  // one second in all
  EXPECT_GE(passes, 9);
  EXPECT_LE(passes, 11);
}

TEST(SchedulerTest, CancelStopsAPendingRoutineEvenInTheSameBatch) {
  Engine e;
  e.Boot();
  int ran = 0;
  Scheduler::Id second = 0;
  e.scheduler.After(0.01, Clock::Game, [&] { e.scheduler.Cancel(second); });
  second = e.scheduler.After(0.01, Clock::Game, [&] { ++ran; });
  e.Frame(0.1);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(e.scheduler.pending(), 0u);
}

TEST(SchedulerTest, LongFrameRunsALateRoutineOnce) {
  Engine e;
  e.Boot();
  int ran = 0;
  e.scheduler.After(0.1, Clock::Game, [&] { ++ran; });
  e.Frame(3600);
  EXPECT_EQ(ran, 1);
}

TEST(SchedulerTest, NextDueIsTheEarliestWaitOnEachClock) {
  Engine e;
  e.Boot();
  EXPECT_EQ(e.scheduler.NextDue(Clock::Game), std::numeric_limits<double>::infinity());
  e.scheduler.After(0.5, Clock::Game, [] {});
  const Scheduler::Id soon = e.scheduler.After(0.2, Clock::Game, [] {});
  e.scheduler.After(1.0, Clock::Real, [] {});
  EXPECT_DOUBLE_EQ(e.scheduler.NextDue(Clock::Game), 0.2);
  EXPECT_DOUBLE_EQ(e.scheduler.NextDue(Clock::Real), 1.0);
  e.scheduler.Cancel(soon);
  EXPECT_DOUBLE_EQ(e.scheduler.NextDue(Clock::Game), 0.5);
  RunFrames(e, 40);  // past 0.5 s: the game wait ran
  EXPECT_EQ(e.scheduler.NextDue(Clock::Game), std::numeric_limits<double>::infinity());
}
