// The first run's guides point at what they ask for: each guide's arrow ends inside the
// part its step names, played by the headless driver, and keeps to it when the part moves.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"
#include "tests/support/GameRun.h"

namespace {

using engine::Rect;

// The road from one guide to the next, and the part the guide then names.
struct GuideCase {
  int guide;
  const char* road;    // driver lines that bring the guide up
  const char* target;  // the part the guide talks about, by its scene path
};
constexpr GuideCase kGuides[] = {
    {1, "clock set 2026 3 1 9 0 0\nframes 3\ntap StartClick\nframes 2\n", "Factory1_1"},
    {2, "tap Factory1_1\nframes 2\n", "factory/0/7"},                 // the make button
    {3, "tap factory/0/7\nframes 2\n", "factory/0/4"},                // the queue
    {4, "seconds 6\nframes 3\n", "factory/0/5/6"},                    // the first finished unit
    {5, "tap Line1F\nframes 8\n", "factory/0/1"},                     // the panel's close button
    {6, "tap factory/0/1\nframes 2\n", "WarehouseOpen"},              // the warehouse button
    {7, "tap WarehouseOpen\nframes 2\n", "Slot1.1"},                  // the Wood's cell
    {8, "tap Slot1.1\nframes 2\n", "sell/0"},                         // the sell dialog
    {9, "tap Selling\nframes 2\n", "warehouse/0/Closes"},             // the warehouse's close button
    {10, "tap warehouse/0/Closes\nframes 2\n", "Factory1_2"},         // an empty lot
    {11, "tap Factory1_2\nframes 2\n", "unlock/0/11"},                // the offer's close button
    {12, "tap unlock/0/11\nframes 2\n", "tutorial12/TutorialFinal"},  // in the guide itself
};

bool Inside(const Rect& in, const Rect& out) {
  return in.xMin >= out.xMin && in.xMax <= out.xMax && in.yMin >= out.yMin && in.yMax <= out.yMax;
}

std::string Show(const Rect& r) {
  return fmt::format("[{}, {}]-[{}, {}]", r.xMin, r.yMin, r.xMax, r.yMax);
}

// The end of the arrow that its glyph points with: a 10-unit square in the middle of that
// side of the arrow's rectangle.
Rect TipEnd(const engine::GameObject& arrow) {
  const Rect r = engine::WorldRect(arrow);
  const std::string& glyph = arrow.GetComponent<engine::Text>()->text;
  const float cx = (r.xMin + r.xMax) / 2, cy = (r.yMin + r.yMax) / 2;
  if (glyph == "\u25C0") return {r.xMin, cy - 5, r.xMin + 10, cy + 5};
  if (glyph == "\u25B6") return {r.xMax - 10, cy - 5, r.xMax, cy + 5};
  if (glyph == "\u25B2") return {cx - 5, r.yMax - 10, cx + 5, r.yMax};
  if (glyph == "\u25BC") return {cx - 5, r.yMin, cx + 5, r.yMin + 10};
  ADD_FAILURE() << "the arrow is no arrow glyph: " << glyph;
  return r;
}

class GuideArrowTest : public ::testing::Test {
 protected:
  engine::GameObject& Find(const std::string& path) {
    engine::GameObject* o = run.engine().scene().FindPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // The guide's arrow ends inside `target`; a guide without an arrow holds `target` itself.
  void ExpectPointsAt(int guide, const std::string& target) {
    engine::GameObject& panel = Find(fmt::format("tutorial{}", guide));
    ASSERT_TRUE(panel.activeInHierarchy()) << "guide " << guide << " is not shown";
    const Rect goal = engine::WorldRect(Find(target));
    if (guide == 12) {
      EXPECT_TRUE(Inside(goal, engine::WorldRect(panel))) << "the final button lies in its guide";
      return;
    }
    engine::GameObject* arrow = panel.FindChild("Arrow");
    ASSERT_NE(arrow, nullptr);
    const Rect tip = TipEnd(*arrow);
    EXPECT_TRUE(Inside(tip, goal)) << "guide " << guide << ": the arrow's tip " << Show(tip) << " lies outside "
                                   << target << " " << Show(goal);
  }

  GameRun run;
};

TEST_F(GuideArrowTest, EachGuidesArrowEndsInsideThePartItsStepNames) {
  for (const GuideCase& c : kGuides) {
    SCOPED_TRACE(fmt::format("guide {}", c.guide));
    run.Script(c.road);
    ExpectPointsAt(c.guide, c.target);
  }
}

// The map moves under the guides: an arrow at a site follows the site as the map zooms
// and scrolls, rather than staying where the site first stood, and waits on the screen's
// edge while the site is out of sight.
TEST_F(GuideArrowTest, AnArrowAtASiteFollowsItAsTheMapMoves) {
  run.Script(kGuides[0].road);
  run.Script("down ZoomIn\nframes 20\nup ZoomIn\nframes 2\n");
  const Rect zoomed = engine::WorldRect(Find("Factory1_1"));
  ASSERT_LT(zoomed.xMax, -640) << "the zoom did not take the site out of sight";
  const Rect edge = engine::WorldRect(Find("tutorial1/Arrow"));
  EXPECT_TRUE(edge.xMin >= -640 && edge.xMin < -600) << "the arrow waits on the left edge: " << Show(edge);
  run.Script(
      "touch -200 100 began\nframes 1\ntouch -50 100 moved\nframes 1\ntouch 100 100 moved\nframes 1\n"
      "touch 100 100 ended\nframes 2\n");
  ASSERT_GT(engine::WorldRect(Find("Factory1_1")).xMin, -640) << "the drag did not bring the site back";
  ExpectPointsAt(1, "Factory1_1");
}

// A guide whose part has been put away (its panel closed before the step is done) shows no
// arrow into empty space; the arrow comes back with the part.
TEST_F(GuideArrowTest, AnArrowHidesWhileItsPartIsClosed) {
  run.Script(std::string(kGuides[0].road) + kGuides[1].road);
  run.Script("tap factory/0/1\nframes 2\n");
  ASSERT_FALSE(Find("MainCanvas/factory").activeSelf());
  EXPECT_FALSE(Find("tutorial2/Arrow").activeInHierarchy()) << "the arrow points at a closed panel";
  run.Script("tap Factory1_1\nframes 2\n");
  EXPECT_TRUE(Find("tutorial2/Arrow").activeInHierarchy());
  ExpectPointsAt(2, "factory/0/7");
}

}  // namespace
