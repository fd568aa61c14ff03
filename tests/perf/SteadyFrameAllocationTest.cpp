// A steady frame allocates nothing on the heap: 600 frames of the game with the town
// shown, a site producing and its production panel open, each frame run and drawn
// offscreen, count the program's heap allocations. The clock is asked for the time every
// 0.3 s by design: the frames that send a request or deliver its reply allocate nothing.
// The remaining time (a new text once a second) is allowed its new words. One allocation
// a frame fails.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/GameSession.h"
#include "engine/FakeWebFetch.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "frontend/Renderer.h"
#include "tools/heapcount/HeapCount.h"

namespace {

TEST(SteadyFrameAllocationTest, SixHundredFramesWithAPanelOpenAllocateNextToNothing) {
  engine::Log::SetQuiet(true);
  engine::SetCanvasSize({1280, 720});
  GameSession session(GameSession::Config{});
  engine::Engine& e = session.engine();
  {
    std::istringstream in(
        "clock set 2026 3 1 10 0 0\nframes 30\ntap StartClick\nframes 2\ntap Factory1_1\n"
        "tap factory/0/7\ntap factory/0/7\ntap factory/0/7\nclock add 6\nseconds 0.5\n");
    std::ostringstream out, err;
    ASSERT_EQ(session.RunScript(in, out, err), 0) << err.str();
  }
  engine::GameObject* panel = e.scene().Find("factory");
  ASSERT_TRUE(panel && panel->activeInHierarchy());
  auto* web = dynamic_cast<engine::FakeWebFetch*>(&e.web());
  ASSERT_NE(web, nullptr);

  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(sdl, nullptr);
  {
    frontend::Renderer renderer(sdl);
    double t = 0;
    auto frame = [&] {
      e.Frame(1.0 / 60);
      renderer.Draw(e, t += 1.0 / 60);
    };
    // Warm up: textures, cached parts and buffers reach their size.
    for (int i = 0; i < 120; ++i) frame();
    const std::uint64_t requestsBefore = web->requestCount();
    const long long before = heap::Allocations();
    long long inClockFrames = 0;  // made in frames that send a request or take a reply
    std::uint64_t asked = web->requestCount();
    bool answering = false;
    for (int i = 0; i < 600; ++i) {
      const long long was = heap::Allocations();
      frame();
      const bool asking = web->requestCount() != asked;
      asked = web->requestCount();
      if (asking || answering) inClockFrames += heap::Allocations() - was;
      answering = asking;  // the built-in clock answers in the next frame
    }
    const long long made = heap::Allocations() - before;
    const long long requests = static_cast<long long>(web->requestCount() - requestsBefore);
    std::printf("600 steady frames: %lld heap allocations, %lld clock requests, %lld in their frames\n", made, requests,
                inClockFrames);
    RecordProperty("allocations", std::to_string(made));
    EXPECT_GT(requests, 0) << "the clock stopped: the frames were not steady ones";
    EXPECT_EQ(inClockFrames, 0) << "a clock request and its reply reuse their storage";
    // A word never drawn before gets its picture's cache entry (the remaining-time label
    // makes one a second), a key changed after a commit its entry in the next one's
    // change list; nothing else. About 17 here.
    EXPECT_LE(made, 30);
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
  engine::Log::SetQuiet(false);
}

}  // namespace
