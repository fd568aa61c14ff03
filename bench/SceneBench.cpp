#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/Engine.h"
#include "engine/Widgets.h"

namespace {

// A component with a per-frame step and a 0.1 s routine, like the game's managers.
class Ticker : public engine::ComponentOf<Ticker> {
 public:
  static constexpr const char* kType = "Ticker";
  void Start() override { Schedule(); }
  void Update() override {
    ++frames;
    if (label) label->text.assign(frames % 2 ? "a" : "b");
  }
  void Schedule() {
    engine().scheduler.After(
        0.1, engine::Clock::Game,
        [this] {
          ++passes;
          Schedule();
        },
        this);
  }
  engine::Text* label = nullptr;
  long frames = 0, passes = 0;
};

void AddObjects(engine::Engine& e, engine::GameObject& root, int objects) {
  for (int i = 0; i < objects; ++i) {
    engine::GameObject& o = e.scene().CreateObject("o" + std::to_string(i), &root);
    o.AddComponent<engine::RectTransform>();
    o.AddComponent<engine::Image>();
    auto& t = o.AddComponent<Ticker>();
    t.label = &o.AddComponent<engine::Text>();
  }
}

void BuildScene(engine::Engine& e, int objects, int hidden = 0) {
  auto& scene = e.scene();
  AddObjects(e, scene.CreateObject("MainCanvas"), objects);
  if (hidden == 0) {
    e.Boot();
    return;
  }
  // Closed panels: labels and images only, as most of the game's hidden objects are.
  engine::GameObject& closed = scene.CreateObject("Closed");
  closed.SetActive(false);
  for (int i = 0; i < hidden; ++i) {
    engine::GameObject& o = scene.CreateObject("h" + std::to_string(i), &closed);
    o.AddComponent<engine::RectTransform>();
    o.AddComponent<engine::Text>();
  }
  e.Boot();
}

// One frame of a scene of 300 objects, each with a per-frame step and a timed routine.
void BM_Frame300Objects(benchmark::State& state) {
  engine::Engine e;
  BuildScene(e, 300);
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) e.Frame(1.0 / 60);
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - t0;
  // A frame's cost as a share of the 1/60 s a frame may take.
  state.counters["ratio_to_60Hz"] = spent.count() / double(state.iterations()) * 60.0;
}
BENCHMARK(BM_Frame300Objects);

// The same beside 400 objects under a closed panel and 300 labels and images that have no
// per-frame step: what is hidden or has nothing to do should add nothing.
void BM_Frame300ObjectsBeside700Idle(benchmark::State& state) {
  engine::Engine e;
  BuildScene(e, 300, 400);
  engine::GameObject& labels = e.scene().CreateObject("Labels");
  for (int i = 0; i < 300; ++i) e.scene().CreateObject("l" + std::to_string(i), &labels).AddComponent<engine::Text>();
  for (int i = 0; i < 3; ++i) e.Frame(1.0 / 60);
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) e.Frame(1.0 / 60);
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - t0;
  state.counters["ratio_to_60Hz"] = spent.count() / double(state.iterations()) * 60.0;
}
BENCHMARK(BM_Frame300ObjectsBeside700Idle);

void BM_FindByName(benchmark::State& state) {
  engine::Engine e;
  BuildScene(e, 300);
  for (auto _ : state) benchmark::DoNotOptimize(e.scene().Find("o299"));
}
BENCHMARK(BM_FindByName);

}  // namespace
