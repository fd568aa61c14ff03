// The town screen at its fullest: all six town buildings at level 26 with their twenty
// parts, the calendar's 0.5 s task and the orders' per-frame step running. One game
// frame plus its drawing with the software renderer at 1280x720, against 1/60 s.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>

#include "app/GameSession.h"
#include "core/Database.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "frontend/Renderer.h"
#include "tests/support/PlayedSave.h"

namespace {

struct Surface {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  ~Surface() {
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
};

engine::MemoryPreferences FullTown() {
  engine::MemoryPreferences p = PlayedSave{}.Make();
  p.SetInt("build", 26);
  p.SetInt("awardCount", 3);
  return p;
}

// `panel`: the object to tap open over the town after the calendar is closed, or empty.
// Without a save, a first run: the tutorial's first guide over the town, `panel` tapped
// after the title.
void TownFrame(benchmark::State& state, const char* panel, bool firstRun = false) {
  engine::Log::SetQuiet(true);
  engine::SetCanvasSize({1280, 720});
  const engine::MemoryPreferences save = FullTown();
  GameSession::Config config;
  if (!firstRun) config.initialValues = &save;
  GameSession session(config);
  engine::Engine& e = session.engine();
  std::ostringstream out, err;
  std::istringstream script(std::string(firstRun ? "frames 5\ntap StartClick\nframes 40\n"
                                                 : "frames 5\ntap StartClick\nframes 40\ntap dailyPanel/Box/Closes\n") +
                            (*panel ? std::string("tap ") + panel + "\n" : "") + "frames 30\n");
  if (session.RunScript(script, out, err) != 0) {
    state.SkipWithError(err.str().c_str());
    return;
  }
  Surface t;
  frontend::Renderer r(t.sdl);
  double now = 1;
  for (int i = 0; i < 3; ++i) r.Draw(e, now += 1.0 / 60);  // textures made once, as in a running game
  for (auto _ : state) {
    e.Frame(1.0 / 60);
    r.Draw(e, now += 1.0 / 60);
  }
  constexpr int kFrames = 60;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) {
    e.Frame(1.0 / 60);
    r.Draw(e, now += 1.0 / 60);
  }
  const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kFrames;
  state.counters["of_1/60s"] = frame * 60.0;
}

void BM_TownLevel26Frame(benchmark::State& state) {
  TownFrame(state, "");
}
BENCHMARK(BM_TownLevel26Frame)->Unit(benchmark::kMillisecond);

void BM_TownLevel26OrdersOpenFrame(benchmark::State& state) {
  TownFrame(state, "Open");
}
BENCHMARK(BM_TownLevel26OrdersOpenFrame)->Unit(benchmark::kMillisecond);

// The same town with the warehouse open: an existing dialog of about the same size, as
// the measure the order panel is held against.
void BM_TownLevel26WarehouseOpenFrame(benchmark::State& state) {
  TownFrame(state, "WarehouseOpen");
}
BENCHMARK(BM_TownLevel26WarehouseOpenFrame)->Unit(benchmark::kMillisecond);

// A first run's town with a guide shown, whose arrow keeps to its part every frame.
void BM_FirstRunGuideFrame(benchmark::State& state) {
  TownFrame(state, "", true);
}
BENCHMARK(BM_FirstRunGuideFrame)->Unit(benchmark::kMillisecond);

// The same with the production panel open under the second guide.
void BM_FirstRunFactoryGuideFrame(benchmark::State& state) {
  TownFrame(state, "Factory1_1", true);
}
BENCHMARK(BM_FirstRunFactoryGuideFrame)->Unit(benchmark::kMillisecond);

}  // namespace
