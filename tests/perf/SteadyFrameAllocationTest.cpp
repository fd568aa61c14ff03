// A steady frame allocates nothing on the heap: 600 frames of the game with the town
// shown, a site producing and its production panel open, each frame run and drawn (whole,
// and in parts over the dim as the window draws)
// offscreen, count the program's heap allocations. The clock is asked for the time every
// 0.3 s by design: the frames that send a request or deliver its reply allocate nothing.
// Texts that come and go are drawn without allocating once the text caches are warm.
#include <SDL2/SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "app/GameSession.h"
#include "engine/FakeWebFetch.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "frontend/Renderer.h"
#include "tests/frontend/FrontendTestUtil.h"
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

  for (bool inParts : {false, true}) {
    SCOPED_TRACE(inParts ? "drawn in parts" : "drawn whole");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    {
      frontend::Renderer renderer(sdl);
      double t = 0;
      auto frame = [&] {
        e.Frame(1.0 / 60);
        // As the window draws: whole, or only what changed over the panel's dim.
        if (inParts)
          renderer.DrawChanged(e, t += 1.0 / 60);
        else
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
      std::printf("600 steady frames (%s): %lld heap allocations, %lld clock requests, %lld in their frames\n",
                  inParts ? "in parts" : "whole", made, requests, inClockFrames);
      RecordProperty("allocations", std::to_string(made));
      EXPECT_GT(requests, 0) << "the clock stopped: the frames were not steady ones";
      EXPECT_EQ(inClockFrames, 0) << "a clock request and its reply reuse their storage";
      // Warm-up that may fall inside the count: a kept layout's word list grows to a longer
      // label's, and the change list may make one entry more than it ever held (its commits
      // follow the real clock). 0 or 1 here.
      EXPECT_LE(made, 3);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  engine::Log::SetQuiet(false);
}

// A label showing a new number every frame (a word never drawn before, each frame, while
// the oldest are dropped) and labels shown one second in four (their layouts dropped and
// made again): once the caches keep as many entries as they drop, nothing is allocated.
TEST(SteadyFrameAllocationTest, WordsAndLabelsThatComeAndGoAllocateNothingOnceWarm) {
  engine::Log::SetQuiet(true);
  engine::SetCanvasSize({1280, 720});
  engine::Engine e;
  auto& counter = Box(e, "counter", nullptr, 0, 250, 800, 80).AddComponent<engine::Text>();
  counter.fontSize = 40;
  counter.color = {1, 1, 1, 1};
  counter.text = std::string(64, ' ');  // room for every number shown
  std::vector<engine::GameObject*> blinking;
  for (int k = 0; k < 4; ++k) {
    engine::GameObject& o = Box(e, fmt::format("blink{}", k), nullptr, 0, 100 - 100 * k, 800, 60);
    auto& t = o.AddComponent<engine::Text>();
    t.text = fmt::format("Label {} blinks: shown one second in four", k);
    t.fontSize = 28;
    t.color = {1, 1, 0, 1};
    blinking.push_back(&o);
  }
  e.Boot();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(sdl, nullptr);
  {
    frontend::Renderer renderer(sdl);
    double t = 0;
    auto frame = [&](int i) {
      char buf[32];
      const auto out = fmt::format_to_n(buf, sizeof buf, "{} coins", 1000000 + i);
      counter.text.assign(std::string_view(buf, out.size));
      for (int k = 0; k < 4; ++k) blinking[k]->SetActive((i / 60 + k) % 4 == 0);
      e.Frame(1.0 / 60);
      renderer.Draw(e, t += 1.0 / 60);
    };
    int i = 0;
    for (; i < 600; ++i) frame(i);
    const long long before = heap::Allocations();
    for (; i < 1800; ++i) frame(i);
    EXPECT_EQ(heap::Allocations() - before, 0);
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
  engine::Log::SetQuiet(false);
}

}  // namespace
