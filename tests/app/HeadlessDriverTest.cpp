#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "app/BuiltinClock.h"
#include "app/HeadlessDriver.h"
#include "engine/Audio.h"
#include "engine/Resources.h"
#include "tests/support/GameRun.h"
#include "tests/support/TestScene.h"

using nlohmann::json;

namespace {

struct DriverFixture : ::testing::Test {
  engine::Engine engine;
  Counter& counter = BuildTestScene(engine);
  std::ostringstream out, err;
  BuiltinClock clock;
  std::vector<std::string> calls;
  DriverHooks hooks() {
    DriverHooks h;
    h.clockSet = [this](int y, int mo, int d, int hh, int mi, int s) {
      clock.Set(y, mo, d, hh, mi, s, engine.time.realtimeSinceStartup);
    };
    h.clockAdd = [this](long long s) { clock.Add(s); };
    h.clockFail = [this] { clock.FailNext(); };
    h.clockRaw = [this](const std::string& t) { clock.RawNext(t); };
    h.net = [this](bool on) { calls.push_back(on ? "net on" : "net off"); };
    h.state = [] { return json{{"item", {0, 1}}}; };
    return h;
  }
  HeadlessDriver driver{engine, hooks(), out, err};

  int Run(const std::string& script) {
    std::istringstream in(script);
    return driver.Run(in);
  }
  std::vector<json> JsonLines() {
    std::vector<json> lines;
    std::istringstream in(out.str());
    std::string l;
    while (std::getline(in, l)) lines.push_back(json::parse(l));
    return lines;
  }
};

}  // namespace

TEST_F(DriverFixture, TapShowAndSaveAgreeWithTheScene) {
  EXPECT_EQ(Run("tap panel/Press   # a comment\n"
                "tap Press\n"
                "frames 1\n"
                "show label\n"
                "show panel/2\n"
                "save\n"),
            0)
      << err.str();
  auto lines = JsonLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(counter.count, 2);
  EXPECT_EQ(lines[0]["text"], "<size=30>2</size>");
  EXPECT_EQ(lines[0]["visible"], true);
  EXPECT_EQ(lines[1]["name"], "bar");
  EXPECT_EQ(lines[1]["slider"], json::array({10.0, 0.0}));
  EXPECT_EQ(lines[1]["pos"], json::array({0.0, 0.0, 0.0}));
  EXPECT_EQ(lines[2]["count"], 2);
}

TEST_F(DriverFixture, DescribesEveryWidgetField) {
  Run("show panel\nshow smoke\nshow hidden\n");
  auto lines = JsonLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["children"], json::array({"Press", "label", "bar", "smoke", "hidden"}));
  EXPECT_TRUE(lines[0]["sprite"].is_null());
  EXPECT_EQ(lines[1]["emitting"], false);
  EXPECT_EQ(lines[2]["active"], false);
  EXPECT_EQ(lines[2]["interactable"], true);
}

TEST_F(DriverFixture, CallsOperationsWithAndWithoutArguments) {
  EXPECT_EQ(Run("call Counter.Press\ncall Counter.AddN 5\ncall Counter.Hide panel/bar\nshow bar\n"), 0) << err.str();
  EXPECT_EQ(counter.count, 6);
  EXPECT_EQ(JsonLines()[0]["active"], false);
  // An object's component by the object's name.
  EXPECT_EQ(Run("call GameManager.Press\n"), 0);
  EXPECT_EQ(counter.count, 7);
}

TEST_F(DriverFixture, BadLinesReportErrorsGoOnAndExitWithTwo) {
  const char* bad[] = {
      "jump 3",             // unknown command
      "frames x",           // bad number
      "frames -1",          //
      "tap nothing/here",   // no such path
      "tap hidden",         // inactive
      "call Counter.Nope",  // no such operation
      "call Nobody.Press",  // no such component
      "call Counter.AddN",  // missing argument
      "call Counter.Press 3",
      "call Counter.AddN x",
      "touch 1 2 flying",
      "key front",
      "clock set 2026 13 1 0 0 0",
      "ad loaded",  // no hook in this run
      "shot /tmp/x.png",
      "tables",  // no catalogue in this scene
      "tables all",
      // Numbers past what a conversion or a sum of them can hold.
      "clock add 9223372036854775807",
      "frames 9223372036854775807",
      "seconds 1e300",
      "touch 1e300 0 began",
      "call Counter.AddN 9223372036854775807",
  };
  std::string script;
  for (const char* l : bad) script += std::string(l) + "\n";
  script += "call Counter.Press\n";
  EXPECT_EQ(Run(script), 2);
  EXPECT_EQ(driver.errors(), static_cast<int>(std::size(bad)));
  EXPECT_EQ(counter.count, 1);  // the good line after the bad ones still ran
  EXPECT_NE(err.str().find("error: line 5: 'hidden' is not active"), std::string::npos) << err.str();
}

// A line is held to a bounded length: a longer one is a bad line like any other, dropped up
// to its newline, and the lines after it run with their own numbers.
TEST_F(DriverFixture, ALineOverTheCapIsABadLineAndTheNextOneRuns) {
  struct Case {
    std::string line;
    bool bad;
  };
  const std::string cap(4096 - 2, 'x');
  // The driver counts errors over its life: the good case comes first.
  const Case cases[] = {
      {"# " + cap, false},                  // exactly at the cap
      {"# " + cap + "x", true},             // one byte over
      {"call Counter.Press " + cap, true},  // a command that would otherwise be one word too many
      {std::string(3'000'000, 'y'), true},  // far over: never held whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.size());
    err.str("");
    const int before = counter.count;
    EXPECT_EQ(Run("frames 1\n" + c.line + "\ncall Counter.Press\n"), c.bad ? 2 : 0) << err.str().substr(0, 300);
    EXPECT_EQ(counter.count, before + 1) << "the line after it ran";
    if (c.bad) {
      EXPECT_NE(err.str().find(": the line is longer than 4096 bytes"), std::string::npos) << err.str().substr(0, 300);
    }
    EXPECT_LT(err.str().size(), 400u) << "the line is not echoed";
  }
  // The last line of a script may lack its newline, over the cap or not.
  err.str("");
  Run(std::string(5000, 'z'));
  EXPECT_NE(err.str().find("the line is longer than 4096 bytes"), std::string::npos) << err.str().substr(0, 300);
}

TEST_F(DriverFixture, TouchesAndBackKeyReachTheNextFrameOnly) {
  Run("touch 10 20 began 30 40 began\nkey back\nframes 3\n");
  EXPECT_EQ(counter.touchFrames, 1);
  EXPECT_EQ(counter.backs, 1);
}

TEST_F(DriverFixture, SecondsRunFramesOfRealTimeAndQuitStops) {
  Run("seconds 1\nquit\nframes 100\n");
  EXPECT_EQ(engine.time.frameCount, 60);
  EXPECT_TRUE(driver.quitRequested());
}

TEST_F(DriverFixture, ClockFollowsTheScriptAndRunsOnWithRealTime) {
  Run("clock set 2026 12 31 23 59 58\nseconds 3\n");
  EXPECT_EQ(clock.Format(engine.time.realtimeSinceStartup), "2027/01/01 00:00:01");
  Run("clock add 86400\n");
  EXPECT_EQ(clock.Format(engine.time.realtimeSinceStartup), "2027/01/02 00:00:01");
  Run("clock fail\n");
  EXPECT_FALSE(clock.Answer(engine.time.realtimeSinceStartup).ok);
  EXPECT_TRUE(clock.Answer(engine.time.realtimeSinceStartup).ok);
  Run("clock raw 2026/1/1  garbage\n");
  EXPECT_EQ(clock.Answer(engine.time.realtimeSinceStartup).body, "2026/1/1  garbage");
  EXPECT_EQ(clock.Answer(engine.time.realtimeSinceStartup).body, "2027/01/02 00:00:01");
}

TEST(BuiltinClockTest, FormatsLeapDaysAndYearZero) {
  BuiltinClock c;
  c.Set(2028, 2, 28, 23, 59, 59, 0);
  EXPECT_EQ(c.Format(1.5), "2028/02/29 00:00:00");
  c.Set(0, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(c.Format(0), "0000/01/01 00:00:00");
  c.Add(-1);
  EXPECT_EQ(c.Format(0), "-001/12/31 23:59:59");
}

TEST_F(DriverFixture, ShowsSizeColourAndAudioSourceAndSoundsSinceTheLastCall) {
  using namespace engine;
  Scene& scene = engine.scene();
  GameObject& tint = scene.CreateObject("tint");
  tint.AddComponent<RectTransform>().SetSize({120, 48});
  tint.AddComponent<Image>().color = {1, 0.5f, 0, 0.25f};
  GameObject& caption = scene.CreateObject("caption");
  caption.AddComponent<Text>().color = {0, 0, 1, 1};
  GameObject& music = scene.CreateObject("music");
  AudioClip loop{"BGM/town", 22050, {}}, click{"SFX/click", 22050, {}}, coin{"SFX/coin", 22050, {}};
  auto& source = music.AddComponent<AudioSource>();
  source.clip = &loop;
  source.Play();
  source.SetMute(true);

  EXPECT_EQ(Run("show tint\nshow caption\nshow music\nshow GameManager\nsounds\n"), 0) << err.str();
  auto lines = JsonLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["size"], json::array({120.0, 48.0}));
  EXPECT_EQ(lines[0]["color"], json::array({1.0, 0.5, 0.0, 0.25}));
  EXPECT_EQ(lines[1]["color"], json::array({0.0, 0.0, 1.0, 1.0}));
  EXPECT_FALSE(lines[1].contains("size"));
  EXPECT_EQ(lines[2]["playing"], true);
  EXPECT_EQ(lines[2]["muted"], true);
  EXPECT_EQ(lines[2]["clip"], "BGM/town");
  for (const char* field : {"size", "color", "playing", "muted", "clip"})
    EXPECT_FALSE(lines[3].contains(field)) << field;
  EXPECT_EQ(lines[4], json::array());

  // Played one-shots in order; a muted source plays none; each call starts afresh.
  source.PlayOneShot(&click);
  source.SetMute(false);
  source.PlayOneShot(&click);
  source.PlayOneShot(&coin);
  out.str("");
  Run("sounds\nsounds\n");
  lines = JsonLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], json::array({"SFX/click", "SFX/coin"}));
  EXPECT_EQ(lines[1], json::array());

  // More than are kept: the newest are printed and the loss is reported, not an error.
  for (std::size_t i = 0; i < OneShotLog::kKept + 3; ++i) source.PlayOneShot(i % 2 ? &coin : &click);
  out.str("");
  EXPECT_EQ(Run("sounds\n"), 0);
  lines = JsonLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), OneShotLog::kKept);
  EXPECT_EQ(lines[0].back(), "SFX/click");  // the last of kKept + 3 (an odd count) was a click
  EXPECT_NE(err.str().find("3 earlier sounds were not kept"), std::string::npos) << err.str();
  source.clip = nullptr;
  out.str("");
  Run("show music\n");
  EXPECT_TRUE(JsonLines()[0]["clip"].is_null());
}

TEST(BuiltinClockTest, JumpsSaturateInsteadOfOverflowing) {
  BuiltinClock c;
  c.Set(2026, 1, 1, 0, 0, 0, 0);
  for (int i = 0; i < 3; ++i) c.Add(LLONG_MAX);
  const std::string far = c.Format(1e6);
  c.Add(1);
  EXPECT_EQ(c.Format(1e6), far);
  for (int i = 0; i < 3; ++i) c.Add(LLONG_MIN);
  EXPECT_FALSE(c.Format(0).empty());
}

namespace {

// The entry of `list` whose `key` is `value`; null when there is none.
json Entry(const json& list, const char* key, const json& value) {
  for (const json& e : list)
    if (e.at(key) == value) return e;
  return nullptr;
}

}  // namespace

// `tables` prints the rows the running game plays by: one known row of each table, as the
// game defines it, and the full counts.
TEST(DriverTables, PrintTheGamesOwnRows) {
  GameRun run;
  auto lines = run.Script("tables\n");
  ASSERT_EQ(lines.size(), 1u);
  const json& t = lines[0];

  ASSERT_EQ(t["items"].size(), 48u);
  for (std::size_t id = 0; id < t["items"].size(); ++id) EXPECT_EQ(t["items"][id]["id"], id);
  EXPECT_EQ(t["items"][9], (json{{"id", 9},
                                 {"name", "Copper Nail"},
                                 {"time", 560},
                                 {"price", 9},
                                 {"needs", {{8, 1}, {0, 0}, {0, 0}}},
                                 {"build", {7, 4}}}));
  EXPECT_EQ(t["items"][18]["needs"], (json{{8, 5}, {16, 1}, {17, 1}}));

  ASSERT_EQ(t["sites"].size(), 103u);
  EXPECT_EQ(Entry(t["sites"], "name", "Factory3_2"),
            (json{{"name", "Factory3_2"}, {"product", 3}, {"copy", 2}, {"slot", 10}, {"cost", {50, 50, 50}}}));
  EXPECT_EQ(Entry(t["sites"], "name", "Factory1_1")["cost"], (json{0, 0, 0}));

  ASSERT_EQ(t["calendar"].size(), 28u);
  EXPECT_EQ(t["calendar"][0], (json{{"item", 1}, {"amount", 5}}));
  EXPECT_EQ(t["calendar"][10], (json{{"item", 0}, {"amount", 10}}));

  ASSERT_EQ(t["shop"].size(), 12u);
  EXPECT_EQ(t["shop"][0], (json{{"name", "Coin1"}, {"price", 60}, {"coins", 300}, {"item", 0}}));
  EXPECT_EQ(Entry(t["shop"], "name", "Item2"), (json{{"name", "Item2"}, {"price", 110}, {"coins", 0}, {"item", 39}}));
}

// The catalogue's times and prices are those the game runs with: after the stored divisor
// and multiplier, not the base values.
TEST(DriverTables, FollowTheStoredTimeDivisorAndPriceMultiplier) {
  engine::MemoryPreferences save;
  save.SetInt("reduceTime", 4);
  save.SetInt("sellPrice", 3);
  GameRun run(&save);
  auto lines = run.Script("tables\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["items"][9]["time"], 140);
  EXPECT_EQ(lines[0]["items"][9]["price"], 27);
}
