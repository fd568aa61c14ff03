// The Wood road played by the headless driver from tests/scripts/wood_road.txt.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/BuiltinClock.h"
#include "app/HeadlessDriver.h"
#include "core/GameManager.h"
#include "core/TimeManager.h"
#include "scene/FactoryScene.h"
#include "scene/GameScene.h"
#include "tests/support/SiteWorld.h"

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

// Slot `slot` of an integer list or a group list.
std::string Part(const std::string& text, char sep, int slot) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string p; std::getline(in, p, sep);) parts.push_back(p);
  return slot < static_cast<int>(parts.size()) ? parts[slot] : "<missing>";
}

TEST(WoodRoad, ThreeWoodJobsEndUpInTheStockAndTheSave) {
  BuiltinClock clock;
  engine::Services s;
  s.prefs = std::make_unique<engine::MemoryPreferences>();
  auto web = std::make_unique<ClockWeb>(clock);
  ClockWeb* w = web.get();
  s.web = std::move(web);
  s.audio = std::make_unique<engine::SilentAudio>();
  engine::Engine engine(std::move(s));
  w->time = &engine.time;
  RegisterSiteResources(engine.resources);
  engine::GameObject& central = BuildGameScene(engine);
  BuildFactorySites(engine, central);
  GameManager& gm = *central.GetComponent<GameManager>();
  TimeManager& tm = *central.GetComponent<TimeManager>();

  DriverHooks h;
  h.clockSet = [&](int y, int mo, int d, int hh, int mi, int sec) {
    clock.Set(y, mo, d, hh, mi, sec, engine.time.realtimeSinceStartup);
  };
  h.clockAdd = [&](long long sec) { clock.Add(sec); };
  h.state = [&] {
    return json{{"item", gm.item},   {"count", gm.count},           {"fcount", gm.fcount},       {"work", gm.work},
                {"locks", gm.locks}, {"completion", gm.completion}, {"timeArray", gm.timeArray}, {"server", tm.server}};
  };
  std::ostringstream out, err;
  HeadlessDriver driver(engine, h, out, err);
  engine.Boot();

  std::ifstream script(FT_SOURCE_DIR "/tests/scripts/wood_road.txt");
  ASSERT_TRUE(script) << "tests/scripts/wood_road.txt";
  ASSERT_EQ(driver.Run(script), 0) << err.str();

  std::vector<json> lines;
  std::istringstream o(out.str());
  for (std::string l; std::getline(o, l);) lines.push_back(json::parse(l));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["visible"], true) << "the production panel, not the build offer";
  EXPECT_EQ(lines[1]["sprite"], "ItemIcons/1");
  EXPECT_EQ(lines[2]["sprite"], "ItemIcons/1") << "three output lines filled";

  const json& state = lines[3];
  EXPECT_EQ(state["item"][1], 3);
  EXPECT_EQ(state["count"][1], 0);
  EXPECT_EQ(state["fcount"][1], 0);
  EXPECT_EQ(state["completion"][1], "0,0,0,0,0,0");
  EXPECT_EQ(state["timeArray"][1], "2026,3,1,10,0,12") << "each end chained to the one before";

  const json& save = lines[4];
  const std::string item = save["item"];
  EXPECT_EQ(item.substr(0, 6), "0,3,0,");
  EXPECT_EQ(item.size(), 95u);
  EXPECT_EQ(Part(save["count"], ',', 1), "0");
  EXPECT_EQ(Part(save["fcount"], ',', 1), "0");
  EXPECT_EQ(Part(save["work"], ',', 1), "0");
  // The first site is marked built in memory at every start; the stored flag follows
  // only with the next build anywhere.
  EXPECT_EQ(state["locks"][1], 1);
  EXPECT_EQ(Part(save["goods"], '/', 1), "0,0,0,0,0,0");
  EXPECT_EQ(Part(save["times"], '/', 1), "2026,3,1,10,0,12");
  EXPECT_EQ(save["allProduction"], 3);
}

}  // namespace
