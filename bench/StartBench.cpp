#include <benchmark/benchmark.h>

#include <chrono>

#include "app/GameSession.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Widgets.h"

namespace {

// N copies of a cell template (an object with three nested children) into a scene that
// already holds 2000 objects, as the warehouse grid is built: each copy costs the same
// however many came before it, so the time per copy stays flat as N grows.
void BM_InstantiateCells(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    engine::Engine e;
    auto& scene = e.scene();
    engine::GameObject& root = scene.CreateObject("MainCanvas");
    for (int i = 0; i < 2000; ++i) scene.CreateObject("o", &root).AddComponent<engine::RectTransform>();
    engine::GameObject& cell = scene.CreateObject("cell", &root);
    cell.AddComponent<engine::RectTransform>();
    engine::GameObject* parent = &cell;
    for (int d = 0; d < 3; ++d) {
      parent = &scene.CreateObject("part", parent);
      parent->AddComponent<engine::Image>();
    }
    engine::GameObject& grid = scene.CreateObject("grid", &root);
    e.Boot();
    state.ResumeTiming();
    for (int i = 0; i < cells; ++i) scene.Instantiate(cell, &grid);
  }
  state.SetComplexityN(cells);
}
BENCHMARK(BM_InstantiateCells)->RangeMultiplier(4)->Range(64, 4096)->Complexity(benchmark::oN);

// The whole game's start on a save whose warehouse grid has the most cells it may have,
// as a ratio of one 1/60 s frame.
void BM_GameStartWithTheLargestGrid(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  engine::MemoryPreferences save;
  save.SetInt("play", 1);
  save.SetInt("maxId", 47);
  save.SetInt("xrow", 25);
  save.SetInt("yrow", 10);
  double spent = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    GameSession::Config c;
    c.initialValues = &save;
    GameSession session(std::move(c));
    // The session's teardown is not part of the start.
    const double start = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(start);
    spent += start;
  }
  state.counters["ratio_to_60Hz"] = spent / double(state.iterations()) * 60.0;
}
BENCHMARK(BM_GameStartWithTheLargestGrid)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
