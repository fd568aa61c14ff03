// The game's scene driven by the headless driver's commands, against the built-in clock.
#include <gtest/gtest.h>

#include <sstream>

#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "scene/GameScene.h"
#include "tests/support/GameRun.h"

using nlohmann::json;

// Every button of the whole scene, the sites' panels included, runs an operation its
// target has.
TEST(HeadlessGame, TheWholeSceneHasEveryButtonBoundAndEveryWireSet) {
  // Faults are read only after the tap and two further frames, so they come from a scene that has
  // been started and run, not just built.
  GameRun run;
  run.Script("frames 2\ntap StartClick\nframes 2\n");
  std::string faults;
  // Joined into one string so that a failure names every fault, not only the first.
  for (const std::string& f : run.engine().scene().faults()) faults += f + "\n";
  EXPECT_TRUE(faults.empty()) << faults;
}

TEST(HeadlessGame, FreshSaveGivesTheFirstRunValues) {
  GameRun run;
  auto lines = run.Script("frames 1\nsave\nshow title\nshow warehouseSizeText5\n");
  // Only save and show answer with a line; frames prints nothing, so four commands give three
  // lines.
  ASSERT_EQ(lines.size(), 3u);
  const json& save = lines[0];
  EXPECT_EQ(save.size(), 47u);
  // The lengths follow from one digit per value plus separators: 48 items give 48 + 47 = 95, 189
  // locks give 189 + 188 = 377, and 189 groups of 11 characters give 2079 + 188 = 2267.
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
  EXPECT_EQ(run.engine().time.timeScale, 0.0f);
  // The second script continues the same run, so this value must survive 60 more frames unchanged.
  const double gameTime = run.engine().time.time;
  run.Script("frames 60\n");
  EXPECT_EQ(run.engine().time.time, gameTime) << "game time stands still";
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
  engine::MemoryPreferences save;
  // The first run never called StartClick, so its copied store still has play at 0, which is what
  // triggers the reset.
  save.CopyFrom(first.save());
  save.SetInt("money", 321);
  save.SetInt("cash", 9);
  save.SetInt("size", 110);
  // If the reset missed the stock, the list would start "0,12" and not match the "0,0," expected
  // below.
  save.SetString("item", "0,12,0");
  GameRun second(&save);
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
  const auto* tm = run.engine().scene().Find("GameManager")->GetComponent<TimeManager>();
  EXPECT_EQ(tm->server, (DateTimeRecord{2026, 12, 31, 23, 59, 50}));
  // 23:59:50 plus 20 s is 00:00:10 on 1 January, so the carry passes through every field of the
  // date.
  run.Script("clock add 20\nframes 30\n");
  // 20 s jumped across the year end; the clock runs on with real time.
  EXPECT_EQ((std::array{tm->server[0], tm->server[1], tm->server[2], tm->server[3], tm->server[4]}),
            (std::array{2027, 1, 1, 0, 0}));
  // The jump itself lands on second 10; 11 allows for the clock ticking over while the frames run.
  EXPECT_GE(tm->server[5], 10);
  EXPECT_LE(tm->server[5], 11);
}
