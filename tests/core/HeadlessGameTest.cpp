// The game's scene driven by the headless driver's commands, against the built-in clock.
#include <gtest/gtest.h>

#include <sstream>

#include "app/BuiltinClock.h"
#include "app/HeadlessDriver.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "scene/GameScene.h"

using nlohmann::json;

namespace {

class ClockWeb : public engine::WebFetch {
 public:
  explicit ClockWeb(BuiltinClock& clock) : clock_(clock) {}
  void Get(const std::string&, Done done) override { pending_.push_back(std::move(done)); }
  void Poll() override {
    auto now = std::move(pending_);
    pending_.clear();
    for (auto& done : now) done(clock_.Answer(time ? time->realtimeSinceStartup : 0));
  }
  std::size_t inFlight() const override { return pending_.size(); }
  const engine::Time* time = nullptr;

 private:
  BuiltinClock& clock_;
  std::vector<Done> pending_;
};

class Device : public engine::Application {
 public:
  bool OpenURL(const std::string&) override { return true; }
  engine::Reachability internetReachability() const override {
    return online ? engine::Reachability::ReachableViaLocalArea : engine::Reachability::NotReachable;
  }
  bool online = true;
};

// One run of the game on a save that outlives it.
struct GameRun {
  BuiltinClock clock;
  Device* device = nullptr;
  std::unique_ptr<engine::Engine> engine;
  std::ostringstream out, err;
  std::unique_ptr<HeadlessDriver> driver;

  explicit GameRun(const engine::MemoryPreferences& save = {}) {
    engine::Services s;
    s.prefs = std::make_unique<engine::MemoryPreferences>(save);
    auto web = std::make_unique<ClockWeb>(clock);
    ClockWeb* w = web.get();
    s.web = std::move(web);
    auto app = std::make_unique<Device>();
    device = app.get();
    s.app = std::move(app);
    engine = std::make_unique<engine::Engine>(std::move(s));
    w->time = &engine->time;
    BuildGameScene(*engine);
    DriverHooks h;
    h.clockSet = [this](int y, int mo, int d, int hh, int mi, int sec) {
      clock.Set(y, mo, d, hh, mi, sec, engine->time.realtimeSinceStartup);
    };
    h.clockFail = [this] { clock.FailNext(); };
    h.clockAdd = [this](long long sec) { clock.Add(sec); };
    h.net = [this](bool on) { device->online = on; };
    driver = std::make_unique<HeadlessDriver>(*engine, h, out, err);
    engine->Boot();
  }
  std::vector<json> Script(const std::string& script) {
    std::istringstream in(script);
    EXPECT_EQ(driver->Run(in), 0) << err.str();
    std::vector<json> lines;
    std::istringstream o(out.str());
    out.str("");
    for (std::string l; std::getline(o, l);) lines.push_back(json::parse(l));
    return lines;
  }
  const engine::MemoryPreferences& save() { return static_cast<engine::MemoryPreferences&>(engine->prefs()); }
};

}  // namespace

TEST(HeadlessGame, FreshSaveGivesTheFirstRunValues) {
  GameRun run;
  auto lines = run.Script("frames 1\nsave\nshow title\nshow warehouseSizeText5\n");
  ASSERT_EQ(lines.size(), 3u);
  const json& save = lines[0];
  EXPECT_EQ(save.size(), 47u);
  EXPECT_EQ(save["item"].get<std::string>().size(), 95u);
  EXPECT_EQ(save["locks"].get<std::string>().size(), 377u);
  EXPECT_EQ(save["times"].get<std::string>().size(), 2267u);
  EXPECT_EQ(save["maxId"], 47);
  EXPECT_EQ(save["size"], 50);
  EXPECT_EQ(save["cash"], 1);
  EXPECT_EQ(save["xrow"], 5);
  EXPECT_EQ(save["yrow"], 10);
  EXPECT_EQ(save["reduceTime"], 1);
  EXPECT_EQ(lines[1]["visible"], true);
  EXPECT_EQ(lines[2]["text"], "0 / 70");
}

TEST(HeadlessGame, ClockFailShowsBothPanelsAndStopsTheSaveTask) {
  GameRun run;
  auto lines = run.Script(
      "frames 1\n"
      "clock fail\n"
      "frames 30\n"
      "show networkPanel1\n"
      "show networkPanel2\n"
      "call GameManager.StartClick\n"
      "frames 30\n"
      "show moneyText\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["visible"], true);
  EXPECT_EQ(lines[1]["visible"], true);
  EXPECT_EQ(run.engine->time.timeScale, 0.0f);
  const double gameTime = run.engine->time.time;
  run.Script("frames 60\n");
  EXPECT_EQ(run.engine->time.time, gameTime) << "game time stands still";
}

TEST(HeadlessGame, NetOffIsCaughtByTheSavePass) {
  GameRun run;
  auto lines = run.Script("frames 1\nnet off\nframes 10\nshow networkPanel2\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["visible"], true);
}

TEST(HeadlessGame, RestartWithPlayZeroResetsAndKeepsMoney) {
  GameRun first;
  first.Script("frames 1\n");
  auto& prefs = static_cast<engine::MemoryPreferences&>(first.engine->prefs());
  engine::MemoryPreferences save = prefs;
  save.SetInt("money", 321);
  save.SetInt("cash", 9);
  save.SetInt("size", 110);
  save.SetString("item", "0,12,0");
  GameRun second(save);
  auto lines = second.Script("frames 1\nsave\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["money"], 321);
  EXPECT_EQ(lines[0]["cash"], 1);
  EXPECT_EQ(lines[0]["size"], 50);
  EXPECT_EQ(lines[0]["item"].get<std::string>().substr(0, 4), "0,0,");
}

TEST(HeadlessGame, TheClockFollowsTheEndpoint) {
  GameRun run;
  run.Script("clock set 2026 12 31 23 59 50\nframes 30\n");
  const auto* tm = run.engine->scene().Find("GameManager")->GetComponent<TimeManager>();
  EXPECT_EQ(tm->server, (DateTimeRecord{2026, 12, 31, 23, 59, 50}));
  run.Script("clock add 20\nframes 30\n");
  // 20 s jumped across the year end; the clock runs on with real time.
  EXPECT_EQ((std::array{tm->server[0], tm->server[1], tm->server[2], tm->server[3], tm->server[4]}),
            (std::array{2027, 1, 1, 0, 0}));
  EXPECT_GE(tm->server[5], 10);
  EXPECT_LE(tm->server[5], 11);
}
