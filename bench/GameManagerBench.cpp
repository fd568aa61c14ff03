#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <sstream>
#include <vector>

#include "app/GameSession.h"
#include "core/Database.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "scene/GameScene.h"
#include "tests/support/PlayedSave.h"

namespace {

// A game in mid-run: every site slot holds a job end, the stock is mixed.
struct MidGame {
  engine::Engine engine;
  GameManager* gm;
  Database* db;
  MidGame() {
    engine::Log::SetQuiet(true);
    gm = BuildGameScene(engine).GetComponent<GameManager>();
    engine.Boot();
    db = gm->db;
    db->play = 1;
    for (std::size_t i = 1; i < gm->item.size(); ++i) gm->item[i] = static_cast<int>(i % 9);
    for (std::size_t i = 1; i < gm->sites.size(); ++i) {
      gm->sites[i].outputs = {0, 1, 1, 0, 0, 0};
      gm->sites[i].end = {2026, 12, 31, 23, 59, static_cast<int>(i % 60)};
      gm->sites[i].queued = static_cast<int>(i % 6);
    }
    gm->ItemSave();
    gm->CountsSave();
    gm->CompletionSave();
    gm->TimeArraySave();
  }
};

// Time per iteration as a share of one 1/60 s frame.
void ReportFrameShare(benchmark::State& state) {
  state.counters["of_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The game manager's per-frame step: the full save of 47 keys, one of them changed.
void BM_GameManagerFrame(benchmark::State& state) {
  MidGame g;
  for (auto _ : state) {
    ++g.db->money;
    g.gm->Update();
  }
  ReportFrameShare(state);
}
BENCHMARK(BM_GameManagerFrame);

// One pass of the save task: both group lists rebuilt, eight labels, the fill.
void BM_SaverPass(benchmark::State& state) {
  MidGame g;
  for (auto _ : state) {
    g.gm->SaverPass();
    benchmark::DoNotOptimize(g.db->all);
  }
  ReportFrameShare(state);
}
BENCHMARK(BM_SaverPass);

// A frame with the save pass due, as the worst frame of every six.
void BM_GameManagerFrameWithSaverPass(benchmark::State& state) {
  MidGame g;
  for (auto _ : state) {
    ++g.db->money;
    g.gm->SaverPass();
    g.gm->Update();
  }
  ReportFrameShare(state);
}
BENCHMARK(BM_GameManagerFrameWithSaverPass);

// A whole engine frame of the game with the town shown: input, every component's step
// over the scene walk, the timed routines that fall due (the sites' 0.1 s tasks, the save
// task), end-of-frame work. Six frames an iteration, so every task falls due once.
void BM_GameFrameTownShown(benchmark::State& state) {
  MidGame g;
  g.gm->StartClick();
  for (int i = 0; i < 60; ++i) g.engine.Frame(1.0 / 60);
  for (auto _ : state) {
    for (int i = 0; i < 6; ++i) g.engine.Frame(1.0 / 60);
  }
  state.counters["of_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 6 / 60.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GameFrameTownShown);

// The same with game time stopped, so no game-time task falls due: the scene walk and the
// per-frame steps alone.
void BM_GameFrameTownShownWalkOnly(benchmark::State& state) {
  MidGame g;
  g.gm->StartClick();
  for (int i = 0; i < 60; ++i) g.engine.Frame(1.0 / 60);
  g.engine.time.timeScale = 0;
  for (int i = 0; i < 60; ++i) g.engine.Frame(1.0 / 60);
  for (auto _ : state) g.engine.Frame(1.0 / 60);
  ReportFrameShare(state);
}
BENCHMARK(BM_GameFrameTownShownWalkOnly);

}  // namespace

namespace {

// One wake of a sleeping window loop over an idle town (a played game, no site producing,
// nothing animated): the routines that fell due in the 0.3 s between two clock replies
// caught up frame by frame, then the frame of the wake itself. This is most of the main
// thread's work while the game sits idle or minimised.
// `cold`: every cache emptied before each wake, as it mostly is after 0.3 s of sleep beside
// other programs.
void IdleTownWake(benchmark::State& state, bool cold) {
  engine::Log::SetQuiet(true);
  const engine::MemoryPreferences save = PlayedSave{}.Make();
  GameSession::Config config;
  config.initialValues = &save;
  GameSession session(config);
  engine::Engine& e = session.engine();
  std::ostringstream out, err;
  std::istringstream script("frames 5\ntap StartClick\nframes 40\ntap dailyPanel/Box/Closes\nframes 30\n");
  if (session.RunScript(script, out, err) != 0) {
    state.SkipWithError(err.str().c_str());
    return;
  }
  constexpr double kWake = 0.3;
  constexpr int kMostCatchUpFrames = 64;
  // Larger than the last-level cache: writing it all evicts everything else.
  std::vector<unsigned char> evict(cold ? std::size_t{64} << 20 : 0);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      for (std::size_t i = 0; i < evict.size(); i += 64) evict[i] = static_cast<unsigned char>(evict[i] + 1);
      benchmark::ClobberMemory();
      state.ResumeTiming();
    }
    e.Frame(e.CatchUp(kWake, kMostCatchUpFrames));
  }
  // What a second of such wakes costs, as a share of a second.
  state.counters["of_second"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWake,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_IdleTownWake(benchmark::State& state) {
  IdleTownWake(state, false);
}
BENCHMARK(BM_IdleTownWake);

void BM_IdleTownWakeCold(benchmark::State& state) {
  IdleTownWake(state, true);
}
BENCHMARK(BM_IdleTownWakeCold)->Unit(benchmark::kMicrosecond);

}  // namespace
