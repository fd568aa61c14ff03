// The whole first run played by the headless driver from tests/scripts/first_run.txt,
// then a restart on the same save.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/BuiltinClock.h"
#include "app/HeadlessDriver.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#ifdef FT_HAVE_FRONTEND
#include "frontend/Screenshot.h"
#endif
#include "scene/Art.h"
#include "scene/FactoryScene.h"
#include "scene/GameScene.h"
#include "scene/Sounds.h"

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
  engine::Reachability internetReachability() const override { return engine::Reachability::ReachableViaLocalArea; }
};

// One run of the whole game scene on a save that outlives it.
struct GameRun {
  BuiltinClock clock;
  std::unique_ptr<engine::Engine> engine;
  std::ostringstream out, err;
  std::unique_ptr<HeadlessDriver> driver;

  explicit GameRun(const engine::MemoryPreferences& save = {}) {
    engine::Services s;
    s.prefs = std::make_unique<engine::MemoryPreferences>(save);
    auto web = std::make_unique<ClockWeb>(clock);
    ClockWeb* w = web.get();
    s.web = std::move(web);
    s.app = std::make_unique<Device>();
    engine = std::make_unique<engine::Engine>(std::move(s));
    w->time = &engine->time;
    RegisterArt(engine->resources);
    RegisterSounds(engine->resources);
    engine::GameObject& central = BuildGameScene(*engine);
    // The sites first: the music manager has a source named "factory" too.
    BuildFactoryScene(*engine, central, FindOrCreateTownMap(*engine));
    BuildSoundScene(*engine, central);
    DriverHooks h;
    h.clockSet = [this](int y, int mo, int d, int hh, int mi, int sec) {
      clock.Set(y, mo, d, hh, mi, sec, engine->time.realtimeSinceStartup);
    };
    h.clockAdd = [this](long long sec) { clock.Add(sec); };
    // Pictures go to FT_SCREENS_DIR when it is set (docs/screens is made this way),
    // else into the build folder.
    h.shot = [this](const std::string& file) -> std::string {
#ifdef FT_HAVE_FRONTEND
      const char* dir = std::getenv("FT_SCREENS_DIR");
      const std::filesystem::path folder = dir && *dir ? dir : FT_BINARY_DIR "/screens";
      std::filesystem::create_directories(folder);
      return frontend::RenderToPng(*engine, (folder / file).string());
#else
      (void)file;
      return {};
#endif
    };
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
  const engine::MemoryPreferences& save() {
    return static_cast<engine::MemoryPreferences&>(engine->prefs());
  }
};

// The script in two parts, split at its "#restart" line.
std::pair<std::string, std::string> ScriptParts() {
  std::ifstream in(std::string(FT_SOURCE_DIR) + "/tests/scripts/first_run.txt");
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  const std::size_t cut = text.find("#restart\n");
  if (cut == std::string::npos) return {text, ""};
  return {text.substr(0, cut), text.substr(cut + 9)};
}

std::vector<int> Ints(const std::string& list) {
  std::vector<int> v;
  std::stringstream in(list);
  for (std::string part; std::getline(in, part, ',');) v.push_back(std::stoi(part));
  return v;
}

TEST(FirstRunTest, TheTutorialEndsTheFirstRunAndTheStockIsKeptAfterARestart) {
  const auto [firstPart, secondPart] = ScriptParts();
  ASSERT_FALSE(secondPart.empty()) << "the script has no #restart line";
  GameRun first;
  engine::Log::SetQuiet(true);
  const std::vector<json> lines = first.Script(firstPart);
  ASSERT_EQ(lines.size(), 18u) << first.out.str();
  // Each guide shows in turn (the lines of the tutorial panels in script order).
  for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 8u, 11u, 12u, 13u, 14u})
    EXPECT_EQ(lines[i]["visible"], true) << "line " << i << ": " << lines[i].dump();
  EXPECT_EQ(lines[7]["text"], "1");        // one Wood in the warehouse cell
  EXPECT_EQ(lines[9]["text"], "1/1");      // the sell dialog's quantity
  EXPECT_EQ(lines[10]["text"], " 1");      // Wood sells for 1
  EXPECT_EQ(lines[15]["visible"], false);  // the last guide has gone
  EXPECT_EQ(lines[16]["text"], "101 ");
  const json& save = lines[17];
  EXPECT_EQ(save["play"], 1);
  EXPECT_EQ(save["tutorialCount"], 12);
  EXPECT_EQ(save["money"], 101);
  EXPECT_EQ(save["allMoney"], 1);
  EXPECT_EQ(save["cash"], 11);
  EXPECT_EQ(save["allProduction"], 1);
  const std::vector<int> stock = Ints(save["item"]);
  ASSERT_EQ(stock.size(), 48u);
  EXPECT_EQ(stock[1], 40);

  GameRun second(first.save());
  const std::vector<json> after = second.Script(secondPart);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0]["visible"], false);  // no tutorial any more
  EXPECT_EQ(after[1]["play"], 1);
  EXPECT_EQ(Ints(after[1]["item"]), stock);
  EXPECT_EQ(after[1]["cash"], 11);
  EXPECT_EQ(after[1]["size"], 50);
}

}  // namespace
