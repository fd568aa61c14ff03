// One drawn frame with the software renderer at 1280x720: a busy screen (a street of
// buildings, a panel of 47 item icons with names, counters, bars, smoke) and the game's
// real town screen (and its warehouse with a tall grid) against an empty one, as a ratio,
// and against the 1/60 s a frame may take; the town with a production panel open at
// 1280x720 and 1920x1080; the town with all its sites smoking, drawn whole or where only
// the smoke moved, and a panel over it; the change check made at every wake-up; the heap
// allocations of a drawn frame; the start of the game to its first drawn frame, and in a
// window while the game loads beside it.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/GameSession.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Widgets.h"
#include "frontend/Renderer.h"
#include "frontend/Window.h"
#include "scene/Art.h"
#include "scene/ArtCache.h"
#include "scene/Sounds.h"
#include "scene/UiParts.h"
#include "sites/SiteRows5to38.h"
#include "tests/support/BusyTown.h"
#include "tests/support/PlayedSave.h"
#include "tools/heapcount/HeapCount.h"

namespace {

engine::GameObject& Box(engine::Engine& e, const std::string& name, engine::GameObject* parent, float x, float y,
                        float w, float h) {
  return UiParts(e).Node(name, parent, {x, y}, {w, h});
}

void BuildBusyScene(engine::Engine& e) {
  auto& r = e.resources;
  auto& sky = Box(e, "sky", nullptr, 0, 0, 1280, 720);
  sky.AddComponent<engine::Image>().sprite = r.LoadSprite("UI/sky");
  auto& map = Box(e, "TownMap", nullptr, 0, -200, 3000, 300);
  for (int i = 0; i < 24; ++i) {
    auto& b = Box(e, "Factory", &map, -1400 + float(i) * 125, 0, 120, 120);
    b.AddComponent<engine::Image>().sprite = r.LoadSprite(i % 3 ? "Building/factory" : "Road/landscapeTiles_083");
    b.AddComponent<engine::Button>();
    auto& bar = Box(e, "bar", &b, 0, 70, 100, 12);
    bar.AddComponent<engine::Slider>().SetValue(0.5f);
    e.scene().CreateObject("smoke", &b).AddComponent<engine::ParticleEmitter>().emitting = i % 2 == 0;
  }
  for (int i = 0; i < 3; ++i) {
    auto& c = Box(e, "counter", nullptr, -400 + float(i) * 400, 320, 300, 60);
    c.AddComponent<engine::Image>().sprite = r.LoadSprite("UI/panelDark");
    auto& t = Box(e, "text", &c, 20, 0, 240, 50).AddComponent<engine::Text>();
    t.text = "<size=30>123456</size> coins";
    t.color = {1, 1, 1, 1};
  }
  auto& panel = Box(e, "warehouse", nullptr, 0, 60, 1000, 460);
  panel.AddComponent<engine::Image>().sprite = r.LoadSprite("UI/panel");
  for (int id = 1; id <= kItemIconCount; ++id) {
    const float x = -440 + float((id - 1) % 10) * 98, y = 180 - float((id - 1) / 10) * 90;
    auto& cell = Box(e, "Slot", &panel, x, y, 90, 84);
    cell.AddComponent<engine::Image>().sprite = r.LoadSprite("UI/slot");
    Box(e, "icon", &cell, 0, 8, 56, 56).AddComponent<engine::Image>().sprite = r.LoadSprite(ItemIconPath(id));
    auto& t = Box(e, "count", &cell, 0, -32, 86, 20).AddComponent<engine::Text>();
    t.text = std::to_string(id * 7);
    t.fontSize = 16;
  }
}

struct Target {
  explicit Target(int w = 1280, int h = 720)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
        sdl(SDL_CreateSoftwareRenderer(surface)) {}
  SDL_Surface* surface;
  SDL_Renderer* sdl;
  ~Target() {
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
};

double SecondsPerFrame(frontend::Renderer& r, engine::Engine& e, int frames) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) r.Draw(e, i / 60.0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
}

void BM_EmptyFrame(benchmark::State& state) {
  engine::SetCanvasSize({1280, 720});
  Target t;
  engine::Engine e;
  frontend::Renderer r(t.sdl);
  for (auto _ : state) r.Draw(e, 0);
  state.counters["of_1/60s"] = SecondsPerFrame(r, e, 30) * 60.0;
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

// Draws `e` each iteration; the counters give a frame against an empty scene's frame
// and against 1/60 s.
void MeasureAgainstEmpty(benchmark::State& state, Target& t, engine::Engine& e) {
  frontend::Renderer r(t.sdl);
  engine::Engine empty;
  frontend::Renderer er(t.sdl);
  SecondsPerFrame(r, e, 3);  // textures made once, as in a running game
  const double emptyFrame = SecondsPerFrame(er, empty, 30);
  long long n = 0;
  for (auto _ : state) r.Draw(e, double(n++) / 60.0);
  const double frame = SecondsPerFrame(r, e, 10);
  state.counters["vs_empty"] = frame / emptyFrame;
  state.counters["of_1/60s"] = frame * 60.0;
  state.counters["allocs/frame"] = double(heap::AllocationsDuring([&] { SecondsPerFrame(r, e, 60); })) / 60.0;
}

// The game headless, run through driver lines as a player would play them.
void Play(GameSession& session, const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out, err;
  session.RunScript(in, out, err);
}

// The town past the title with the first Wood site running four jobs, its production
// panel open.
constexpr const char* kPanelOpen =
    "clock set 2026 3 1 10 0 0\nframes 30\ntap StartClick\nframes 2\ntap Factory1_1\n"
    "tap factory/0/7\ntap factory/0/7\ntap factory/0/7\ntap factory/0/7\nclock add 6\nseconds 0.5\n";

void PanelFrame(benchmark::State& state, int w, int h) {
  engine::Log::SetQuiet(true);
  engine::SetCanvasSize({1280, 720});
  GameSession session(GameSession::Config{});
  Play(session, kPanelOpen);
  engine::GameObject* panel = session.engine().scene().Find("factory");
  if (!panel || !panel->activeInHierarchy()) {
    state.SkipWithError("no production panel");
    return;
  }
  Target t(w, h);
  MeasureAgainstEmpty(state, t, session.engine());
}
void BM_PanelFrame(benchmark::State& state) {
  PanelFrame(state, 1280, 720);
}
BENCHMARK(BM_PanelFrame)->Unit(benchmark::kMillisecond);
void BM_PanelFrame1920x1080(benchmark::State& state) {
  PanelFrame(state, 1920, 1080);
}
BENCHMARK(BM_PanelFrame1920x1080)->Unit(benchmark::kMillisecond);

// The panel open while the game runs: each iteration one logic frame and one drawn frame,
// so that the bars and labels that change are drawn afresh as in the window.
void BM_PanelFrameWhileRunning(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  engine::SetCanvasSize({1280, 720});
  GameSession session(GameSession::Config{});
  Play(session, kPanelOpen);
  engine::Engine& e = session.engine();
  Target t;
  frontend::Renderer r(t.sdl);
  double now = 0;
  auto frame = [&] {
    e.Frame(1.0 / 60);
    r.Draw(e, now += 1.0 / 60);
  };
  for (int i = 0; i < 30; ++i) frame();
  for (auto _ : state) frame();
  const auto t0 = std::chrono::steady_clock::now();
  const long long allocs = heap::AllocationsDuring([&] {
    for (int i = 0; i < 60; ++i) frame();
  });
  state.counters["of_1/60s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  state.counters["allocs/frame"] = double(allocs) / 60.0;
}
BENCHMARK(BM_PanelFrameWhileRunning)->Unit(benchmark::kMillisecond);

// A cache folder of this run's own, removed at exit; filled by the first start that uses it.
const std::string& CacheFolder() {
  static const struct Folder {
    std::string path;
    Folder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "ft-bench-XXXXXX").string();
      if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  } folder;
  return folder.path;
}

// The art and sounds drawn (arg 0) or read back from the cache folder (arg 1).
GameSession::Config StartConfig(const benchmark::State& state) {
  GameSession::Config c;
  if (state.range(0) == 1) {
    c.artCacheFolder = CacheFolder();
    engine::Resources warm;
    ArtCache::Register(warm, c.artCacheFolder);
  }
  return c;
}

void StartBudgetCounter(benchmark::State& state, double seconds) {
  state.counters["of_167ms"] = seconds / double(state.iterations()) / 0.167;
}

// From nothing to the first drawn frame, one after the other: the session (art, sounds,
// scene, save) and a renderer drawing the title once.
void BM_StartToFirstFrame(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  engine::SetCanvasSize({1280, 720});
  double spent = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    GameSession session(StartConfig(state));
    session.engine().Frame(1.0 / 60);
    Target t;
    frontend::Renderer r(t.sdl);
    r.Draw(session.engine(), 0);
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  StartBudgetCounter(state, spent);
}
BENCHMARK(BM_StartToFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// As the program starts a window: the game loads on another thread while the window and
// its software renderer open (SDL's dummy video driver, no display needed), up to the
// first frame drawn and handed to SDL to show. The session's teardown and the sound
// device's opening, which runs beside the frames, are not timed.
void BM_WindowStartToFirstFrame(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  double spent = 0;
  for (auto _ : state) {
    state.PauseTiming();
    GameSession::Config config = StartConfig(state);
    config.headless = false;
    config.clockUrl = "http://127.0.0.1:9/";  // a closed port: nothing leaves the machine
    frontend::WindowOptions options;
    std::chrono::steady_clock::time_point t0, shown;
    options.afterDraw = [&](frontend::Window& w, long long) {
      if (w.presented() == 1) shown = std::chrono::steady_clock::now();
      w.RequestClose();
    };
    state.ResumeTiming();
    t0 = std::chrono::steady_clock::now();
    std::unique_ptr<GameSession> session;
    frontend::RunWindowWhileLoading(options, [&]() -> engine::Engine& {
      session = std::make_unique<GameSession>(std::move(config));
      return session->engine();
    });
    spent += std::chrono::duration<double>(shown - t0).count();
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  StartBudgetCounter(state, spent);
}
BENCHMARK(BM_WindowStartToFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(12);

void BM_BusyFrame(benchmark::State& state) {
  engine::SetCanvasSize({1280, 720});
  Target t;
  engine::Engine e;
  RegisterArt(e.resources);
  BuildBusyScene(e);
  e.Boot();
  MeasureAgainstEmpty(state, t, e);
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMillisecond);

// The whole game headless, past the title: the town screen as a player first sees it.
void BM_TownFrame(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  engine::SetCanvasSize({1280, 720});
  GameSession session(GameSession::Config{});
  engine::Engine& e = session.engine();
  for (int i = 0; i < 5; ++i) e.Frame(1.0 / 60);
  engine::GameObject* start = e.scene().FindPath("MainCanvas/title/StartClick");
  if (!start) {
    state.SkipWithError("no Start button");
    return;
  }
  start->GetComponent<engine::Button>()->Click();
  for (int i = 0; i < 30; ++i) e.Frame(1.0 / 60);
  Target t;
  MeasureAgainstEmpty(state, t, e);
}
BENCHMARK(BM_TownFrame)->Unit(benchmark::kMillisecond);

// The town with every site built and working, the map at a zoom of arg/100: 100 the
// default, and the far view that shows the whole street at once (every building on
// screen, the most a town frame can draw).
void BM_TownFrameAllBuilt(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  engine::SetCanvasSize({1280, 720});
  engine::MemoryPreferences save = PlayedSave{.warehouse = false}.Make();
  std::string locks = "0", work = "0";
  for (int s = 1; s <= 188; ++s) {
    locks += IsSiteSlot(s) ? ",1" : ",0";
    work += IsSiteSlot(s) ? ",1" : ",0";
  }
  save.SetString("locks", locks);
  save.SetString("work", work);
  GameSession::Config config;
  config.initialValues = &save;
  GameSession session(config);
  engine::Engine& e = session.engine();
  for (int i = 0; i < 5; ++i) e.Frame(1.0 / 60);
  engine::GameObject* start = e.scene().FindPath("MainCanvas/title/StartClick");
  engine::GameObject* map = e.scene().Find("TownMap");
  if (!start || !map) {
    state.SkipWithError("no Start button or town map");
    return;
  }
  start->GetComponent<engine::Button>()->Click();
  for (int i = 0; i < 30; ++i) e.Frame(1.0 / 60);
  const float width = map->GetComponent<engine::RectTransform>()->size().x;
  const float zoom = state.range(0) == 0 ? 1280 / width : float(state.range(0)) / 100;
  map->localScale = {zoom, zoom, 1};
  // Zoomed out, the map's middle comes to the middle of the screen.
  if (state.range(0) == 0) map->localPosition.Edit([&](engine::Vec3& p) { p.x = -(width / 2 - 640); });
  e.Frame(1.0 / 60);
  Target t;
  MeasureAgainstEmpty(state, t, e);
}
BENCHMARK(BM_TownFrameAllBuilt)->Arg(100)->Arg(0)->Unit(benchmark::kMillisecond);

// The warehouse open over the town with a stored grid of 5 x 50 cells, every item in
// stock: the panel shows ten rows, the rest lies below it.
void BM_WarehouseFrame(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  engine::SetCanvasSize({1280, 720});
  engine::MemoryPreferences save;
  save.SetInt("play", 1);
  save.SetInt("maxId", 47);
  save.SetInt("xrow", 5);
  save.SetInt("yrow", 50);
  save.SetInt("size", 100000);
  std::string stock = "0";
  for (int id = 1; id <= 47; ++id) stock += "," + std::to_string(id * 3);
  save.SetString("item", stock);
  GameSession::Config config;
  config.initialValues = &save;
  GameSession session(config);
  engine::Engine& e = session.engine();
  for (int i = 0; i < 5; ++i) e.Frame(1.0 / 60);
  for (const char* path : {"MainCanvas/title/StartClick", "WarehouseOpen"}) {
    engine::GameObject* b = e.scene().FindPath(path);
    if (!b) {
      state.SkipWithError("no button to open the warehouse");
      return;
    }
    b->GetComponent<engine::Button>()->Click();
    for (int i = 0; i < 5; ++i) e.Frame(1.0 / 60);
  }
  Target t;
  MeasureAgainstEmpty(state, t, e);
}
BENCHMARK(BM_WarehouseFrame)->Unit(benchmark::kMillisecond);

// The town with all 103 sites working, every chimney smoking, as the window shows it:
// arg 0 draws every frame whole, arg 1 as the window does where only the smoke moved
// (each frame redraws the smoke's places over the frame before).
void BM_BusyTownFrame(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  engine::SetCanvasSize({1280, 720});
  BusyTown town;
  if (!town.ready) {
    state.SkipWithError("the busy town did not start");
    return;
  }
  engine::Engine& e = town.engine();
  Target t;
  frontend::Renderer r(t.sdl);
  engine::Engine empty;
  frontend::Renderer er(t.sdl);
  const double emptyFrame = SecondsPerFrame(er, empty, 30);
  const bool inPlace = state.range(0) == 1;
  double now = 0;
  auto frame = [&] {
    now += 1.0 / frontend::Smoke::kRate;
    if (!inPlace || !r.RedrawSmoke(e, now)) r.Draw(e, now);
  };
  for (int i = 0; i < 3; ++i) r.Draw(e, now);
  for (auto _ : state) frame();
  const auto t0 = std::chrono::steady_clock::now();
  const long long allocs = heap::AllocationsDuring([&] {
    for (int i = 0; i < 60; ++i) frame();
  });
  const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 60;
  state.counters["vs_empty"] = spent / emptyFrame;
  state.counters["of_1/60s"] = spent * 60.0;
  state.counters["allocs/frame"] = double(allocs) / 60.0;
}
BENCHMARK(BM_BusyTownFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Zooming over the busy town: a held zoom button scales the map a step every frame, so each
// frame is drawn whole with its smoke at a size it was not drawn at before.
void BM_BusyTownZoomFrame(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  engine::SetCanvasSize({1280, 720});
  BusyTown town;
  engine::GameObject* content = town.ready ? town.engine().scene().Find("content") : nullptr;
  if (!content) {
    state.SkipWithError("the busy town did not start");
    return;
  }
  engine::Engine& e = town.engine();
  Target t;
  frontend::Renderer r(t.sdl);
  double now = 0;
  float zoom = 1;
  for (int i = 0; i < 3; ++i) r.Draw(e, now);
  for (auto _ : state) {
    zoom = zoom >= 1.5f ? 1.0f : zoom + 0.02f;
    content->localScale = {zoom, zoom, 0};
    r.Draw(e, now += 1.0 / 60);
  }
  content->localScale = {1, 1, 0};
}
BENCHMARK(BM_BusyTownZoomFrame)->Unit(benchmark::kMillisecond);

// A site's production panel open over the busy town: a frame drawn when the panel changes
// (its countdown, each second), the town under the dim copied from its backdrop. Arg 0
// draws it whole; arg 1 as the window does, a second of the game apart: only what changed
// over the dim (`in_parts`: the share of frames so drawn).
void BM_PanelOverBusyTownFrame(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  engine::SetCanvasSize({1280, 720});
  BusyTown town;
  std::istringstream in("tap Factory1_1\nframes 2\n");
  std::ostringstream out, err;
  if (!town.ready || town.session.RunScript(in, out, err) != 0) {
    state.SkipWithError("no production panel over the busy town");
    return;
  }
  Target t;
  engine::Engine& e = town.engine();
  if (state.range(0) == 0) {
    MeasureAgainstEmpty(state, t, e);
    return;
  }
  frontend::Renderer r(t.sdl);
  engine::Engine empty;
  frontend::Renderer er(t.sdl);
  const double emptyFrame = SecondsPerFrame(er, empty, 30);
  double now = 0;
  for (int i = 0; i < 3; ++i) r.Draw(e, now += 0.1);
  double spent = 0;
  long long frames = 0, inParts = 0, allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 60; ++i) e.Frame(1.0 / 60);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    allocs += heap::AllocationsDuring([&] { inParts += r.DrawChanged(e, now += 1) ? 1 : 0; });
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++frames;
  }
  state.counters["vs_empty"] = spent / double(frames) / emptyFrame;
  state.counters["of_1/60s"] = spent / double(frames) * 60.0;
  state.counters["allocs/frame"] = double(allocs) / double(frames);
  state.counters["in_parts"] = double(inParts) / double(frames);
}
BENCHMARK(BM_PanelOverBusyTownFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The change check the window makes at every wake-up, against an empty scene's drawn frame
// and against 1/60 s: the first arg 0 the idle town as a player first sees it, 1 the busy
// town with all its sites smoking, 2 the title over the idle town; the second arg 0 the walk
// over the scene (Renderer::Stamp), 1 the window's check in a frame that changed nothing
// (Renderer::KeptStamp, which walks only after a counted change).
void BM_Stamp(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  engine::SetCanvasSize({1280, 720});
  std::unique_ptr<BusyTown> busy;
  std::unique_ptr<GameSession> idle;
  engine::Engine* e = nullptr;
  if (state.range(0) == 1) {
    busy = std::make_unique<BusyTown>();
    if (!busy->ready) {
      state.SkipWithError("the busy town did not start");
      return;
    }
    e = &busy->engine();
  } else {
    idle = std::make_unique<GameSession>(GameSession::Config{});
    Play(*idle, state.range(0) == 2 ? "frames 30\n" : "frames 5\ntap StartClick\nframes 30\n");
    e = &idle->engine();
  }
  Target t;
  frontend::Renderer r(t.sdl);
  engine::Engine empty;
  frontend::Renderer er(t.sdl);
  const double emptyFrame = SecondsPerFrame(er, empty, 30);
  r.Draw(*e, 0);
  bool animated = false;
  const bool kept = state.range(1) == 1;
  auto check = [&] { return kept ? r.KeptStamp(*e, animated) : r.Stamp(*e, animated); };
  for (auto _ : state) benchmark::DoNotOptimize(check());
  constexpr int kRuns = 200;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kRuns; ++i) benchmark::DoNotOptimize(check());
  const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kRuns;
  state.counters["vs_empty"] = spent / emptyFrame;
  state.counters["of_1/60s"] = spent * 60.0;
}
BENCHMARK(BM_Stamp)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

// Arg 0: drawn and synthesised; arg 1: read back from the cache file.
void BM_RegisterArtAndSounds(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  const std::string folder = state.range(0) == 1 ? CacheFolder() : std::string();
  if (!folder.empty()) {
    engine::Resources warm;
    ArtCache::Register(warm, folder);
  }
  for (auto _ : state) {
    engine::Resources r;
    if (ArtCache::Register(r, folder) != (folder.empty() ? ArtCache::Outcome::Generated : ArtCache::Outcome::Read))
      state.SkipWithError("the cache was not read");
    benchmark::DoNotOptimize(r.spriteCount());
  }
}
BENCHMARK(BM_RegisterArtAndSounds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
