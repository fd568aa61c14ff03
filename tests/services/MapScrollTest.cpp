// The town map scrolled by the engine's touches, headless, as the window's mouse does it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "services/MapScroll.h"
#include "tests/support/GameRun.h"

namespace {

class MapScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    save.SetInt("play", 1);
    save.SetInt("maxId", 47);
    run = std::make_unique<GameRun>(&save);
    // On a played save the calendar opens itself over the town: close it first.
    run->Script("frames 1\ntap StartClick\ntap dailyPanel/Box/Closes\n");
    map = run->engine().scene().Find("TownMap");
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->GetComponent<MapScroll>(), nullptr);
  }
  // One finger from (x, y) by dx, in two moves, with a frame between each phase.
  void Drag(float x, float y, float dx) {
    run->Script(
        fmt::format("touch {} {} began\nframes 1\ntouch {} {} moved\nframes 1\ntouch {} {} moved\nframes 1\n"
                    "touch {} {} ended\nframes 1\n",
                    x, y, x + dx / 2, y + 3, x + dx, y, x + dx, y));
  }
  engine::Rect Drawn() const { return engine::WorldRect(*map); }

  engine::MemoryPreferences save;
  std::unique_ptr<GameRun> run;
  engine::GameObject* map = nullptr;
};

TEST_F(MapScrollTest, ATouchDragMovesTheMapSidewaysBetweenItsEdges) {
  EXPECT_FLOAT_EQ(Drawn().xMin, -640);
  // The map ends past the last site: a drag within its spare width moves it all the way.
  const float spare = Drawn().width() - 1280;
  ASSERT_GT(spare, 100);
  Drag(-200, 100, -100);
  EXPECT_FLOAT_EQ(map->localPosition->x, -100);
  EXPECT_FLOAT_EQ(map->localPosition->y, 0) << "sideways only";
  Drag(-200, 100, 2000);
  EXPECT_FLOAT_EQ(Drawn().xMin, -640) << "the left edge stops at the canvas's";
  for (int i = 0; i < 6; ++i) Drag(500, 100, -1800);
  EXPECT_FLOAT_EQ(Drawn().xMax, 640) << "the right edge stops at the canvas's";
  // Nothing moves for a drag that begins on a button of the bottom bar, or for a pinch
  // (which zooms instead: out at its touch-down and back in at its first movement, about the
  // screen's middle; away from the map's edges that leaves the map where it was).
  Drag(-200, 100, 3000);
  const float x = map->localPosition->x;
  Drag(-450, -318, 600);
  run->Script("touch 0 100 began 300 100 began\nframes 1\ntouch -100 100 moved 400 100 moved\nframes 1\n");
  EXPECT_FLOAT_EQ(map->localPosition->x, x);
  EXPECT_EQ(map->parent()->localScale->x, 1.0f);
}

TEST_F(MapScrollTest, TheClampMeasuresTheMapAsScaled) {
  // As the zoom does: scale the map about its middle, then clamp. At twice the size the
  // map still covers the canvas; the drags stop at the scaled map's edges.
  // (The drags are enough for the whole street, whatever its length.)
  const float width = Drawn().width();
  map->localScale = {2, 2, 0};
  auto* scroll = map->GetComponent<MapScroll>();
  scroll->Clamp();
  EXPECT_FLOAT_EQ(Drawn().width(), 2 * width);
  for (int i = 0; i < int(2 * width / 1800) + 1; ++i) Drag(-300, 250, 1800);
  EXPECT_NEAR(Drawn().xMin, -640, 0.01);
  // Shrunk at the left end, the map's left edge would move into the canvas: the clamp
  // brings it back.
  // (Shrunk to halfway between its width and the canvas's, so that it still covers it.)
  const float shrunk = (1280 + (width - 1280) / 2) / width;
  map->localScale = {shrunk, shrunk, 0};
  EXPECT_GT(Drawn().xMin, -640);
  scroll->Clamp();
  EXPECT_NEAR(Drawn().xMin, -640, 0.01);
  for (int i = 0; i < 4; ++i) Drag(500, 100, -1800);
  EXPECT_NEAR(Drawn().xMax, 640, 0.01);
}

}  // namespace
