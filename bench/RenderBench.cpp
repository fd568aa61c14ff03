// One drawn frame with the software renderer at 1280x720: a busy screen (a street of
// buildings, a panel of 47 item icons with names, counters, bars, smoke) and the game's
// real town screen (and its warehouse with a tall grid) against an empty one, as a ratio, and against the 1/60 s a
// frame may take.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/GameSession.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Widgets.h"
#include "frontend/Renderer.h"
#include "scene/Art.h"
#include "scene/Sounds.h"
#include "scene/UiParts.h"
#include "sites/SiteRows5to38.h"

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
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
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
}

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
  engine::MemoryPreferences save;
  save.SetInt("play", 1);
  save.SetInt("tutorialCount", 12);
  save.SetInt("maxId", 47);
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
  if (state.range(0) == 0) map->localPosition.x = -(width / 2 - 640);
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

void BM_RegisterArtAndSounds(benchmark::State& state) {
  for (auto _ : state) {
    engine::Resources r;
    RegisterArt(r);
    RegisterSounds(r);
    benchmark::DoNotOptimize(r.spriteCount());
  }
}
BENCHMARK(BM_RegisterArtAndSounds)->Unit(benchmark::kMillisecond);

}  // namespace
