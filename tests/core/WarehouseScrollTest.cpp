// The warehouse grid in its scroll view, driven as a player would through the driver.
#include <gtest/gtest.h>

#include "engine/Preferences.h"
#include "tests/support/GameRun.h"

namespace {

// A played save whose stored grid is 5 x 50 cells: 45 rows more than the panel shows.
engine::MemoryPreferences TallGrid() {
  engine::MemoryPreferences save;
  save.SetInt("play", 1);
  save.SetInt("maxId", 47);
  save.SetInt("xrow", 5);
  save.SetInt("yrow", 50);
  return save;
}

float GridY(GameRun& run) {
  auto lines = run.Script("show InventoryGrid\n");
  return lines.empty() ? -1.0f : lines[0]["pos"][1].get<float>();
}

}  // namespace

TEST(WarehouseScroll, ATouchDragScrollsTheGridWithinItsRows) {
  const engine::MemoryPreferences save = TallGrid();
  GameRun run(&save);
  run.Script("frames 1\ntap StartClick\ntap WarehouseOpen\n");
  EXPECT_FLOAT_EQ(GridY(run), 0);
  // Up by 400 over two moves, with pauses between the touches as a script may leave.
  run.Script(
      "touch 0 0 began\nframes 2\ntouch 0 200 moved\nframes 1\ntouch 0 400 moved\nframes 1\n"
      "touch 0 400 ended\nframes 1\n");
  EXPECT_FLOAT_EQ(GridY(run), 400);
  // 50 rows of 55 units under a 550 high view: it stops at 2200.
  run.Script("touch 0 -200 began\nframes 1\ntouch 0 4000 moved\nframes 1\ntouch 0 4000 ended\nframes 1\n");
  EXPECT_FLOAT_EQ(GridY(run), 2200);
  auto lines = run.Script("show Slot50.5\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["visible"], true);
  // A drag that begins beside the grid moves nothing.
  run.Script("touch 400 0 began\nframes 1\ntouch 400 -900 moved\nframes 1\ntouch 400 -900 ended\nframes 1\n");
  EXPECT_FLOAT_EQ(GridY(run), 2200);
}

TEST(WarehouseScroll, ACellScrolledOutOfSightCannotBeTapped) {
  const engine::MemoryPreferences save = TallGrid();
  GameRun run(&save);
  run.Script("frames 1\ntap StartClick\ntap WarehouseOpen\n");
  std::vector<nlohmann::json> lines;
  EXPECT_EQ(run.ScriptStatus("tap Slot11.1\n", lines), 2) << "row 11 lies below the panel";
  EXPECT_NE(run.err.str().find("'Slot11.1' is scrolled out of its view"), std::string::npos) << run.err.str();
  run.err.str("");
  run.Script("tap Slot10.5\n");
  run.Script("touch 0 0 began\nframes 1\ntouch 0 300 moved\nframes 1\ntouch 0 300 ended\nframes 1\n");
  run.Script("tap Slot11.1\n");
  EXPECT_EQ(run.ScriptStatus("tap Slot1.1\n", lines), 2) << "row 1 is now above the panel";
}
