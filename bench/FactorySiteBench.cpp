#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "core/GameManager.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "factory/FactorySite.h"
#include "scene/FactoryScene.h"
#include "scene/GameScene.h"
#include "sites/SiteRows1to4.h"
#include "sites/SiteRows5to38.h"
#include "tools/heapcount/HeapCount.h"

namespace {

// Answers every clock request with one fixed time, so game time runs on.
// Answers every request with the same time at the next poll; its lists and its reply are
// kept, so that the frames' allocations are the game's own.
class FixedClock : public engine::WebFetch {
 public:
  void Get(const std::string&, Done done) override { pending_.push_back(std::move(done)); }
  void Poll() override {
    due_.swap(pending_);
    for (auto& d : due_) d(reply_);
    due_.clear();
  }
  std::size_t inFlight() const override { return pending_.size(); }

 private:
  std::vector<Done> pending_, due_;
  const engine::WebResult reply_{true, 200, "2026/3/1 10:00:00", ""};
};

// The sites of `rows` built and producing six-job queues that end in an hour (all 103
// sites stand on the map); one site's production panel open.
struct Producing {
  std::unique_ptr<engine::Engine> engine;
  GameManager* gm = nullptr;
  FactorySite* open = nullptr;
  explicit Producing(const std::vector<FactorySiteConfig>& rows = SiteRows1to4(), const char* panel = "Factory1_1") {
    engine::Log::SetQuiet(true);
    engine::Services s;
    s.web = std::make_unique<FixedClock>();
    engine = std::make_unique<engine::Engine>(std::move(s));
    for (int id = 0; id <= 47; ++id) {
      engine::Sprite sp;
      sp.path = fmt::format("ItemIcons/{}", id);
      sp.width = sp.height = 1;
      sp.rgba = {0xffffffffu};
      engine->resources.AddSprite(std::move(sp));
    }
    engine::GameObject& central = BuildGameScene(*engine);
    BuildFactorySites(*engine, central);
    gm = central.GetComponent<GameManager>();
    central.GetComponent<TimeManager>()->server = {2026, 3, 1, 10, 0, 0};
    engine->Boot();
    for (const FactorySiteConfig& r : rows) {
      FactorySite& site = *static_cast<FactorySite*>(central.GetComponentByName(r.className));
      gm->sites[r.dbNum].built = 1;
      gm->sites[r.dbNum].working = 1;
      gm->sites[r.dbNum].queued = 6;
      gm->sites[r.dbNum].finished = 2;
      site.Progress().end = {2026, 3, 1, 11, 0, 0};
    }
    open = static_cast<FactorySite*>(central.GetComponentByName(panel));
    open->Open();
    for (int i = 0; i < 30; ++i) engine->Frame(1.0 / 60.0);
  }
};

void OfFrame(benchmark::State& state) {
  state.counters["of_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One frame of the whole game scene; every sixth frame also runs the sixteen site passes
// and the save pass.
void BM_FrameSixteenSitesProducingPanelOpen(benchmark::State& state) {
  Producing game;
  for (auto _ : state) game.engine->Frame(1.0 / 60.0);
  OfFrame(state);
  state.counters["allocs/frame"] = double(heap::AllocationsDuring([&] {
                                     for (int i = 0; i < 600; ++i) game.engine->Frame(1.0 / 60.0);
                                   })) /
                                   600.0;
}
BENCHMARK(BM_FrameSixteenSitesProducingPanelOpen);

// Frames with the open panel closed again: the town shown.
void TownShownFrames(benchmark::State& state, Producing& game) {
  game.open->Close();
  for (int i = 0; i < 30; ++i) game.engine->Frame(1.0 / 60.0);
  for (auto _ : state) game.engine->Frame(1.0 / 60.0);
  OfFrame(state);
  state.counters["allocs/frame"] = double(heap::AllocationsDuring([&] {
                                     for (int i = 0; i < 600; ++i) game.engine->Frame(1.0 / 60.0);
                                   })) /
                                   600.0;
}

// The same with the panel closed: the town shown, sixteen sites at work.
void BM_FrameSixteenSitesProducingTownShown(benchmark::State& state) {
  Producing game;
  TownShownFrames(state, game);
}
BENCHMARK(BM_FrameSixteenSitesProducingTownShown);

// The same with all 103 sites producing and the CPU site's panel open; also counts the
// heap allocations of a steady frame.
void BM_FrameAllSitesProducingPanelOpen(benchmark::State& state) {
  Producing game(AllSiteRows(), "Factory32_1");
  const long long before = heap::Allocations();
  long long frames = 0;
  for (auto _ : state) {
    game.engine->Frame(1.0 / 60.0);
    ++frames;
  }
  state.counters["allocs_per_frame"] = double(heap::Allocations() - before) / double(frames ? frames : 1);
  OfFrame(state);
}
BENCHMARK(BM_FrameAllSitesProducingPanelOpen);

// All 103 sites producing with every panel closed: the town shown.
void BM_FrameAllSitesProducingTownShown(benchmark::State& state) {
  Producing game(AllSiteRows(), "Factory32_1");
  TownShownFrames(state, game);
}
BENCHMARK(BM_FrameAllSitesProducingTownShown);

// One pass of one site's 0.1 s task: the clock test, the remaining time, the bar, the
// look and the smoke.
void BM_OneSitePass(benchmark::State& state) {
  Producing game;
  for (auto _ : state) game.open->UpdaterPass();
  OfFrame(state);
}
BENCHMARK(BM_OneSitePass);

// ---- The frame in which a long clock jump lands ----

// Every one of the 103 sites producing with the town shown; `ended` puts every running job's
// end an hour before the clock (the clock jumped past them all), otherwise an hour after it.
void ArmAllSites(Producing& game, const std::vector<FactorySiteConfig>& rows, bool ended) {
  engine::GameObject& central = game.gm->gameObject();
  for (const FactorySiteConfig& r : rows) {
    auto& site = *static_cast<FactorySite*>(central.GetComponentByName(r.className));
    game.gm->sites[r.dbNum].working = 1;
    game.gm->sites[r.dbNum].queued = 6;
    game.gm->sites[r.dbNum].finished = 0;
    site.Progress().end = {2026, 3, 1, ended ? 9 : 11, 0, 0};
  }
}

// One 0.1 s frame, in which every site's pass and the save pass fall due, and the 1/60 s
// frame after it (which writes the save), to set beside BM_FrameAllSitesProducingTownShown's steady
// frame: with `ended`, every site finishes a job in it.
void SitePassFrames(benchmark::State& state, bool ended) {
  const std::vector<FactorySiteConfig> rows = AllSiteRows();
  Producing game(rows, "Factory32_1");
  game.open->Close();
  for (int i = 0; i < 30; ++i) game.engine->Frame(1.0 / 60.0);
  FactorySite& probe = *game.open;
  long long missed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ArmAllSites(game, rows, ended);
    const long long passes = probe.passCount();
    state.ResumeTiming();
    game.engine->Frame(0.1);
    game.engine->Frame(1.0 / 60.0);
    state.PauseTiming();
    missed += probe.passCount() == passes || (ended && game.gm->sites[probe.dbNum].finished != 1);
    state.ResumeTiming();
  }
  if (missed) state.SkipWithError("a site pass did not run (or finish its job) in the measured frames");
  OfFrame(state);
}

// The passes fall due, no job ends.
void BM_SitePassFrameNoJobEnds(benchmark::State& state) {
  SitePassFrames(state, false);
}
BENCHMARK(BM_SitePassFrameNoJobEnds);

// The passes fall due after a long clock jump: each of the 103 sites finishes a job.
void BM_ClockJumpLandsEverySiteFinishes(benchmark::State& state) {
  SitePassFrames(state, true);
}
BENCHMARK(BM_ClockJumpLandsEverySiteFinishes);
}  // namespace
