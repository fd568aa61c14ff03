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

void BuildScene(engine::Engine& e, int objects) {
  auto& scene = e.scene();
  engine::GameObject& root = scene.CreateObject("MainCanvas");
  for (int i = 0; i < objects; ++i) {
    engine::GameObject& o = scene.CreateObject("o" + std::to_string(i), &root);
    o.AddComponent<engine::RectTransform>();
    o.AddComponent<engine::Image>();
    auto& t = o.AddComponent<Ticker>();
    t.label = &o.AddComponent<engine::Text>();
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

void BM_FindByName(benchmark::State& state) {
  engine::Engine e;
  BuildScene(e, 300);
  for (auto _ : state) benchmark::DoNotOptimize(e.scene().Find("o299"));
}
BENCHMARK(BM_FindByName);

}  // namespace
