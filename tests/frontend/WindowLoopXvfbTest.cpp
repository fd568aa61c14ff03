// WINDOW TEST UNDER XVFB: the window's loop while nothing moves. A scene that changes
// once a second (a label the game rewrites from a timed routine) is shown for two seconds
// of real time: the game's clocks advance by the real time that passed, the routines run
// on time, and only the frames that show a change are drawn. The parent re-runs this
// binary on a display of its own; the child opens the window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "frontend/Window.h"
#include "tests/frontend/FrontendTestUtil.h"

namespace {

constexpr const char* kChildEnv = "FT_WINDOW_LOOP_TEST";

TEST(WindowLoopXvfbChild, IdleLoopKeepsGameTimeAndDrawsOnlyChanges) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs only inside the Xvfb test below";
  engine::SetCanvasSize({1280, 720});
  engine::Engine e;
  auto& label = Box(e, "label", nullptr, 0, 0, 600, 100).AddComponent<engine::Text>();
  label.text = "0";
  int ticks = 0;
  std::function<void()> tick = [&] {
    label.text = std::to_string(++ticks);
    e.scheduler.After(1.0, engine::Clock::Game, tick);
  };
  e.scheduler.After(1.0, engine::Clock::Game, tick);
  e.Boot();

  frontend::WindowOptions opt;
  using Clock = std::chrono::steady_clock;
  Clock::time_point first, last;
  double gameFirst = 0, gameLast = 0;
  long long frames = 0;
  long long shown = 0;
  opt.afterDraw = [&](frontend::Window& w, long long frame) {
    last = Clock::now();
    gameLast = e.time.time;
    if (frame == 0) first = last, gameFirst = gameLast;
    frames = frame + 1;
    shown = w.presented();
    if (last - first > std::chrono::milliseconds(2300)) w.RequestClose();
  };
  EXPECT_EQ(frontend::RunWindow(e, opt), 0);
  const double real = std::chrono::duration<double>(last - first).count();

  // Game time is real time, across the waits.
  EXPECT_NEAR(gameLast - gameFirst, real, 0.05);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(label.text, "2");
  // The first frame and one for each new text, give or take an exposure from the X server;
  // far fewer loop turns than the 138 of a 60 Hz loop.
  EXPECT_GE(shown, 3);
  EXPECT_LE(shown, 6);
  EXPECT_LT(frames, 60);
  std::printf("%.2f s idle: %lld loop turns, %lld frames drawn\n", real, frames, shown);
}

// A routine that need not wake the loop (the game's 0.1 s passes): once the window has
// been still a while the loop sleeps over it, and every pass still runs, 0.1 s of game
// time after the one before, at the wakes.
TEST(WindowLoopXvfbChild, AStillWindowSleepsOverQuietRoutinesAndRunsEveryPass) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs only inside the Xvfb test below";
  engine::SetCanvasSize({1280, 720});
  engine::Engine e;
  Box(e, "label", nullptr, 0, 0, 600, 100).AddComponent<engine::Text>().text = "still";
  std::vector<double> passes;
  std::function<void()> pass = [&] {
    passes.push_back(e.time.time);
    e.scheduler.After(0.1, engine::Clock::Game, pass, nullptr, engine::Wake::WithOthers);
  };
  e.scheduler.After(0.1, engine::Clock::Game, pass, nullptr, engine::Wake::WithOthers);
  e.Boot();

  frontend::WindowOptions opt;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  // Loop turns once the window has been still for a while, up to the end.
  constexpr auto kStill = std::chrono::milliseconds(2000), kEnd = std::chrono::milliseconds(4500);
  long long stillTurns = 0;
  double stillFrom = 0;  // the game time when the count began
  opt.afterDraw = [&](frontend::Window& w, long long) {
    const auto since = Clock::now() - start;
    if (since > kStill && stillTurns++ == 0) stillFrom = e.time.time;
    if (since > kEnd) w.RequestClose();
  };
  EXPECT_EQ(frontend::RunWindow(e, opt), 0);

  ASSERT_GE(passes.size(), 40u);
  EXPECT_NEAR(double(passes.size()), e.time.time / 0.1, 1.5);
  // None lost or run twice; those run at a still loop's wakes see the game time they fell
  // due at (a frame that ran one late, while the loop was not yet still, saw a later one).
  for (std::size_t i = 1; i < passes.size(); ++i) {
    ASSERT_NEAR(passes[i] - passes[i - 1], 0.1, 0.02) << i;
    if (passes[i - 1] > stillFrom) {
      ASSERT_NEAR(passes[i] - passes[i - 1], 0.1, 2e-3) << i;
    }
  }
  // A still loop wakes at most every half second here (nothing else waits): five turns in
  // the 2.5 s, where waking for each pass would be twenty-five.
  EXPECT_LE(stillTurns, 8);
  std::printf("%zu passes, %lld loop turns while still\n", passes.size(), stillTurns);
}

// A site's smoke moving for two seconds, with a routine that wakes the loop (every 0.045 s,
// between the smoke's steps) or a quiet one that need not (every 0.01 s).
struct SmokeRun {
  double steps = 0, turns = 0;  // a second
  int passes = 0;
  double gameTime = 0;
};
SmokeRun RunSmoke(bool quiet) {
  engine::SetCanvasSize({1280, 720});
  engine::Engine e;
  auto& site = Box(e, "site", nullptr, 0, -100, 128, 128);
  site.AddComponent<engine::Image>().color = {0.6f, 0.4f, 0.3f, 1};
  e.scene().CreateObject("smoke", &site).AddComponent<engine::ParticleEmitter>().Play();
  SmokeRun run;
  const double every = quiet ? 0.01 : 0.045;
  const engine::Wake wake = quiet ? engine::Wake::WithOthers : engine::Wake::OnTime;
  std::function<void()> pass = [&] {
    ++run.passes;
    e.scheduler.After(every, engine::Clock::Game, pass, nullptr, wake);
  };
  e.scheduler.After(every, engine::Clock::Game, pass, nullptr, wake);
  e.Boot();

  frontend::WindowOptions opt;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  // Counted from half a second in, once the window has settled, for two seconds.
  constexpr auto kFrom = std::chrono::milliseconds(500), kTo = std::chrono::milliseconds(2500);
  long long turns = 0, shownFrom = -1, shownTo = 0;
  opt.afterDraw = [&](frontend::Window& w, long long) {
    const auto since = Clock::now() - start;
    if (since < kFrom) return;
    if (shownFrom < 0) shownFrom = w.presented();
    ++turns;
    shownTo = w.presented();
    if (since > kTo) w.RequestClose();
  };
  EXPECT_EQ(frontend::RunWindow(e, opt), 0);
  run.steps = double(shownTo - shownFrom) / 2;
  run.turns = double(turns) / 2;
  run.gameTime = e.time.time;
  std::printf("smoke with a %s routine: %.1f steps/s, %.1f loop turns/s, %d passes in %.2f s\n",
              quiet ? "quiet" : "waking", run.steps, run.turns, run.passes, run.gameTime);
  return run;
}

// A routine that wakes the loop between the smoke's steps does not push them back: the
// next step is counted from the frame last drawn.
TEST(WindowLoopXvfbChild, SmokeKeepsItsRateWhenARoutineWakesTheLoop) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs only inside the Xvfb test below";
  const SmokeRun run = RunSmoke(false);
  EXPECT_GE(run.steps, 0.85 * frontend::Window::kAnimationRate);
  EXPECT_LE(run.steps, 1.1 * frontend::Window::kAnimationRate);
}

// While the smoke moves, a routine that need not wake the loop waits for the smoke's next
// step, and every pass still runs.
TEST(WindowLoopXvfbChild, QuietRoutinesWaitForTheSmokesSteps) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs only inside the Xvfb test below";
  const SmokeRun run = RunSmoke(true);
  EXPECT_GE(run.steps, 0.85 * frontend::Window::kAnimationRate);
  // The smoke's steps and a few more; waking for each pass would be a hundred a second.
  EXPECT_LE(run.turns, frontend::Window::kAnimationRate + 10);
  EXPECT_NEAR(double(run.passes), run.gameTime / 0.01, 3);
}

TEST(WindowLoopXvfb, AnIdleWindowSleepsAndKeepsTime) {
  if (std::getenv(kChildEnv)) GTEST_SKIP();
  if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "Xvfb or xauth is not installed";
  const std::string log = TempPng("loop") + ".log";
  const std::string cmd = std::string("env ") + kChildEnv +
                          "=1 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software ASAN_OPTIONS=detect_leaks=0 "
                          "'" FT_SOURCE_DIR "/tests/support/own-display.sh' -s 1280x1024x24 /proc/" +
                          std::to_string(::getpid()) + "/exe --gtest_filter=WindowLoopXvfbChild.* >" + log + " 2>&1";
  const int status = std::system(cmd.c_str());
  FILE* f = std::fopen(log.c_str(), "r");
  std::string text;
  if (f) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) text.append(buf, n);
    std::fclose(f);
  }
  EXPECT_EQ(status, 0) << text;
  if (status == 0) std::remove(log.c_str());
}

}  // namespace
