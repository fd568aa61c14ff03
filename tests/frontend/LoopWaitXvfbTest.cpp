// The window loop's sleep on a virtual X display: it ends when another thread wakes it
// (made before or during the sleep) and when an event is already queued, not at the end of
// its span. The spans are a minute, which a broken sleep would sleep through; the bounds
// only say "well before". The parent test re-runs this binary on a display of its own.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "frontend/LoopWait.h"

namespace {

constexpr const char* kChildEnv = "FT_LOOP_WAIT_CHILD";
constexpr int kMinute = 60'000;
constexpr auto kWellBefore = std::chrono::seconds(30);

template <class F>
std::chrono::steady_clock::duration Took(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::steady_clock::now() - start;
}

TEST(LoopWaitXvfbChild, EndsForAWakeOrAQueuedEvent) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs only inside the Xvfb test below";
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("loop wait", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    frontend::LoopWait wait(window);
    const std::function<void()> wake = wait.Waker();
    ASSERT_TRUE(wake);
    SDL_Event e;
    // What the window's making left to come from the display is read first: from then on
    // the display has nothing to say until the window is shown.
    bool settled = false;
    for (int i = 0; i < 100 && !settled; ++i) {
      wait.Sleep(20);
      while (SDL_PollEvent(&e)) {
      }
      settled = wait.displayQuiet();
    }
    ASSERT_TRUE(settled) << "the display kept speaking";

    // From another thread, during the sleep.
    std::thread waker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      wake();
    });
    EXPECT_LT(Took([&] { wait.Sleep(kMinute); }), kWellBefore) << "woken during the sleep";
    waker.join();
    EXPECT_TRUE(wait.displayQuiet()) << "a wake is not the display's";
    wait.Sleep(1, false);
    EXPECT_TRUE(wait.displayQuiet()) << "nor is the end of the span";

    // Made before the sleep: kept for it.
    std::thread([&] { wake(); }).join();
    EXPECT_LT(Took([&] { wait.Sleep(kMinute); }), kWellBefore) << "woken before the sleep";

    // An event already queued is not slept over.
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    SDL_PushEvent(&user);
    EXPECT_LT(Took([&] { wait.Sleep(kMinute); }), kWellBefore) << "an event queued";
    EXPECT_FALSE(wait.displayQuiet());
    while (SDL_PollEvent(&e)) EXPECT_FALSE(wait.IsWake(e));

    // The window shown: what the display says of it ends the sleep, and is read by a pump.
    SDL_ShowWindow(window);
    bool shown = false;
    for (int i = 0; i < 20 && !shown; ++i) {
      wait.Sleep(kMinute / 20);
      EXPECT_FALSE(wait.displayQuiet()) << "the display spoke";
      while (SDL_PollEvent(&e))
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SHOWN) shown = true;
    }
    EXPECT_TRUE(shown);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
}

TEST(LoopWaitXvfb, EndsForAWakeOrAQueuedEvent) {
  if (std::getenv(kChildEnv)) GTEST_SKIP();
  if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "Xvfb or xauth is not installed";
  const std::string log = testing::TempDir() + "loop-wait.log";
  const std::string cmd = std::string("env ") + kChildEnv +
                          "=1 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                          "'" FT_SOURCE_DIR "/tests/support/own-display.sh' /proc/" +
                          std::to_string(::getpid()) + "/exe --gtest_filter=LoopWaitXvfbChild.* >" + log + " 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "child failed; see " << log;
}

}  // namespace
