#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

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

namespace {
// A routine that runs, waits `delay` and starts a fresh copy of itself, as the game's
// repeating tasks do; records the frame of every pass.
struct Repeater {
  Engine& e;
  float delay;
  Clock clock;
  std::vector<long long> frames;
  void Pass() {
    frames.push_back(e.time.frameCount);
    e.scheduler.After(delay, clock, [this] { Pass(); });
  }
};
}  // namespace

TEST(SchedulerTest, RepeatingWaitsFallDueOnTheFrameThatReachesThemForAMillionFrames) {
  // At 60 frames a second: 0.1 s every 6th frame, 0.3 s every 18th, 0.5 s every 30th,
  // in game and in real time, from the first pass to the last.
  Engine e;
  e.Boot();
  struct Case {
    float delay;
    Clock clock;
    long long every;
  };
  const Case cases[] = {{0.1f, Clock::Game, 6}, {0.3f, Clock::Game, 18}, {0.5f, Clock::Game, 30},
                        {0.1f, Clock::Real, 6}, {0.3f, Clock::Real, 18}, {0.5f, Clock::Real, 30}};
  std::vector<std::unique_ptr<Repeater>> tasks;
  for (const auto& c : cases) {
    tasks.push_back(std::make_unique<Repeater>(Repeater{e, c.delay, c.clock, {}}));
    tasks.back()->frames.reserve(200000);
    tasks.back()->Pass();
  }
  const long long total = 1000000;
  for (long long i = 0; i < total; ++i) e.Frame(1.0 / 60);
  for (std::size_t k = 0; k < tasks.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "delay " << cases[k].delay
                                    << (cases[k].clock == Clock::Game ? " game" : " real"));
    const auto& f = tasks[k]->frames;
    ASSERT_EQ(static_cast<long long>(f.size()), total / cases[k].every + 1);
    for (std::size_t i = 0; i < f.size(); ++i)
      ASSERT_EQ(f[i], static_cast<long long>(i) * cases[k].every) << "pass " << i;
  }
}

TEST(SchedulerTest, AWaitStartedOutsideARoutineCountsFromItsFrame) {
  // The clock poll re-arms from a web reply, not from a routine: 0.3 s is still the 18th
  // frame after, also hours into the run.
  Engine e;
  e.Boot();
  for (int i = 0; i < 600000; ++i) e.Frame(1.0 / 60);
  for (float delay : {0.1f, 0.3f, 0.5f}) {
    long long start = e.time.frameCount, ranAt = -1;
    e.scheduler.After(delay, Clock::Real, [&] { ranAt = e.time.frameCount; });
    while (ranAt < 0 && e.time.frameCount < start + 100) e.Frame(1.0 / 60);
    EXPECT_EQ(ranAt - start, std::lround(delay * 60)) << delay;
  }
}

TEST(SchedulerTest, RepeatingWaitsKeepTheirRateAtOtherFrameRates) {
  // Passes a second within one of the delay's rate, at steady rates that do and do not
  // divide the delay, and with a window's jittery frame times.
  struct Case {
    double fps;
    float delay;
    double jitter;  // fraction of a frame, alternating sign
  };
  const Case cases[] = {{30, 0.1f, 0},    {35, 0.1f, 0},   {45, 0.1f, 0},    {50, 0.3f, 0},   {75, 0.1f, 0},
                        {75, 0.3f, 0},    {120, 0.5f, 0},  {144, 0.1f, 0},   {144, 0.3f, 0},  {240, 0.1f, 0},
                        {59.94, 0.1f, 0}, {60, 0.1f, 0.2}, {60, 0.3f, 0.05}, {144, 0.5f, 0.3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fps << " fps, delay " << c.delay << ", jitter " << c.jitter);
    Engine e;
    e.Boot();
    Repeater task{e, c.delay, Clock::Game, {}};
    task.Pass();
    const int seconds = 120;
    const long long frames = std::llround(c.fps * seconds);
    for (long long i = 0; i < frames; ++i) e.Frame((1.0 + (i % 2 ? c.jitter : -c.jitter)) / c.fps);
    double perSecond = (task.frames.size() - 1) / e.time.time;
    EXPECT_NEAR(perSecond, 1.0 / c.delay, 1.0);
    // A long frame leaves no burst of catch-up passes: at most one a frame.
    for (std::size_t i = 1; i < task.frames.size(); ++i) ASSERT_GT(task.frames[i], task.frames[i - 1]);
  }
}

TEST(SchedulerTest, AStallDoesNotLeaveABurstOfPasses) {
  Engine e;
  e.Boot();
  Repeater task{e, 0.1f, Clock::Game, {}};
  task.Pass();
  RunFrames(e, 60);
  e.Frame(2.0);  // the window was dragged
  std::size_t before = task.frames.size();
  RunFrames(e, 6);
  // One pass for the stall frame, then the next 0.1 s later: not twenty to catch up.
  EXPECT_EQ(task.frames.size() - before, 1u);
}

TEST(SchedulerTest, NextOnTimeLeavesOutTheRoutinesThatWaitForOthers) {
  Engine e;
  e.Boot();
  int quiet = 0;
  e.scheduler.After(
      0.1, Clock::Game, [&] { ++quiet; }, nullptr, Wake::WithOthers);
  e.scheduler.After(0.5, Clock::Game, [] {});
  e.scheduler.After(
      0.2, Clock::Real, [] {}, nullptr, Wake::WithOthers);
  EXPECT_DOUBLE_EQ(e.scheduler.NextDue(Clock::Game), 0.1);
  EXPECT_DOUBLE_EQ(e.scheduler.NextOnTime(Clock::Game), 0.5);
  EXPECT_DOUBLE_EQ(e.scheduler.NextDue(Clock::Real), 0.2);
  EXPECT_EQ(e.scheduler.NextOnTime(Clock::Real), std::numeric_limits<double>::infinity());
  // Frame by frame, such a routine still runs on the frame that reaches it.
  RunFrames(e, 6);
  EXPECT_EQ(quiet, 1);
  // Real seconds until the next routine: the game's run at the time scale.
  e.time.timeScale = 0.5f;
  EXPECT_NEAR(e.UntilDue(true), (0.5 - e.time.time) / 0.5, 1e-9);
  EXPECT_NEAR(e.UntilDue(false), 0.2 - e.time.realtimeSinceStartup, 1e-9);
  e.time.timeScale = 0;
  EXPECT_EQ(e.UntilDue(true), std::numeric_limits<double>::infinity());
}

namespace {
// A repeating routine that records the clocks each pass saw.
struct ClockRecorder {
  Engine& e;
  double delay;
  Clock clock;
  std::vector<double> game, real;
  void Pass() {
    game.push_back(e.time.time);
    real.push_back(e.time.realtimeSinceStartup);
    e.scheduler.After(
        delay, clock, [this] { Pass(); }, nullptr, Wake::WithOthers);
  }
};
}  // namespace

// A sleeping window wakes after a second: the routines that fell due meanwhile run at the
// wake as they would have on time, every pass in its turn and seeing its own clocks.
TEST(SchedulerTest, CatchUpRunsEveryPassASleepSkippedWithItsOwnClocks) {
  Engine e;
  e.Boot();
  ClockRecorder fast{e, 0.1, Clock::Game, {}, {}}, slow{e, 0.25, Clock::Real, {}, {}};
  e.scheduler.After(0.1, Clock::Game, [&] { fast.Pass(); });
  e.scheduler.After(0.25, Clock::Real, [&] { slow.Pass(); });
  const double left = e.CatchUp(1.0, 64);
  e.Frame(left);
  EXPECT_NEAR(e.time.time, 1.0, 1e-9);
  EXPECT_NEAR(e.time.realtimeSinceStartup, 1.0, 1e-9);
  ASSERT_EQ(fast.game.size(), 10u);
  for (std::size_t i = 0; i < fast.game.size(); ++i) EXPECT_NEAR(fast.game[i], 0.1 * double(i + 1), 1e-6) << i;
  ASSERT_EQ(slow.real.size(), 4u);
  for (std::size_t i = 0; i < slow.real.size(); ++i) EXPECT_NEAR(slow.real[i], 0.25 * double(i + 1), 1e-6) << i;
}

TEST(SchedulerTest, CatchUpFollowsTheTimeScaleAndStopsAtItsBound) {
  Engine e;
  e.Boot();
  ClockRecorder game{e, 0.1, Clock::Game, {}, {}};
  e.scheduler.After(0.1, Clock::Game, [&] { game.Pass(); });
  // At half speed a real second is half a second of game time: five passes.
  e.time.timeScale = 0.5f;
  e.Frame(e.CatchUp(1.0, 64));
  EXPECT_EQ(game.game.size(), 5u);
  EXPECT_NEAR(e.time.time, 0.5, 1e-6);
  // Stopped game time catches up nothing on it.
  e.time.timeScale = 0;
  EXPECT_DOUBLE_EQ(e.CatchUp(1.0, 64), 1.0);
  EXPECT_EQ(game.game.size(), 5u);
  // A routine that falls due every millisecond gets no more catch-up frames than the bound.
  e.time.timeScale = 1;
  ClockRecorder busy{e, 0.001, Clock::Real, {}, {}};
  busy.Pass();
  const long long frames = e.time.frameCount;
  const double left = e.CatchUp(10.0, 8);
  EXPECT_EQ(e.time.frameCount - frames, 8);
  EXPECT_NEAR(left, 10.0 - 8 * 0.001, 1e-6);
}
