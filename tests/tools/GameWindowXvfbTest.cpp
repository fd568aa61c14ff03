// THE REAL GAME IN A REAL WINDOW: the built factorytown against a clockd of its own, on
// a virtual X display, tapped with real X input (xdotool) and checked on screenshots of
// the X screen (ImageMagick's import). The parent test re-runs this binary on a
// display of its own; the child does the work with the display set.
#include "tests/tools/XvfbGame.h"

namespace {

using namespace xvfb;

// Regions of the game's layout (scene/GameScene.cpp), in canvas units.
const Region kTitleText{-400, 100, 400, 200};   // "Factory Town", navy
const Region kStartButton{-140, -80, 140, 0};   // the green Start button
const Region kCoinCounter{420, 306, 600, 346};  // light pills of the top bar
const Region kCashCounter{190, 306, 330, 346};
const Region kWarehouseCounter{-575, 306, -425, 346};
constexpr int kNavy[3] = {31, 51, 107};
constexpr int kGreen[3] = {80, 190, 90};
constexpr int kPill[3] = {225, 215, 195};

using GameWindowXvfbChild = WindowTest;

TEST_F(GameWindowXvfbChild, StartShowsTheTownWithItsCounters) {
  const std::string dir = w.dir;

  ASSERT_TRUE(w.Start(dir + "/save.db", "game")) << w.log;
  const Geometry g = w.g;
  ASSERT_GE(g.w, 640) << "window " << w.id;
  ASSERT_GE(g.h, 360);

  // The title screen: its title text and the Start button are drawn.
  Picture before;
  const bool titled = WaitFor([&] {
    before = ScreenShot(dir + "/before.png");
    return before.ok() && kTitleText.Count(before, g, kNavy[0], kNavy[1], kNavy[2], 30) > kTitleText.Area(g) / 8;
  });
  ASSERT_TRUE(before.ok()) << "no screenshot";
  EXPECT_TRUE(titled) << "title text missing: " << kTitleText.Count(before, g, kNavy[0], kNavy[1], kNavy[2], 30)
                      << " navy pixels";
  EXPECT_GT(kStartButton.Count(before, g, kGreen[0], kGreen[1], kGreen[2], 40), kStartButton.Area(g) / 2);
  EXPECT_LT(kCoinCounter.Count(before, g, kPill[0], kPill[1], kPill[2], 20), kCoinCounter.Area(g) / 10)
      << "counters before the start";

  // A real click through the X server on the Start button.
  Output("xdotool mousemove " + std::to_string(g.ScreenX(0)) + " " + std::to_string(g.ScreenY(-40)) +
         " sleep 0.2 click 1");

  // The town screen: three counters in the top bar, each with its number, and no title.
  Picture after;
  const bool started = WaitFor([&] {
    after = ScreenShot(dir + "/after.png");
    return after.ok() && kCoinCounter.Count(after, g, kPill[0], kPill[1], kPill[2], 20) > kCoinCounter.Area(g) / 2;
  });
  ASSERT_TRUE(after.ok());
  EXPECT_TRUE(started) << "no counters after the click";
  for (const Region* counter : {&kCoinCounter, &kCashCounter, &kWarehouseCounter}) {
    EXPECT_GT(counter->Count(after, g, kPill[0], kPill[1], kPill[2], 20), counter->Area(g) / 2) << "pill";
    const int ink = counter->Count(after, g, 0, 0, 0, 60);
    EXPECT_GT(ink, 30) << "a counter without its number";
    EXPECT_LT(ink, counter->Area(g) / 2) << "a counter drawn dark";
  }
  EXPECT_LT(kTitleText.Count(after, g, kNavy[0], kNavy[1], kNavy[2], 30), kTitleText.Area(g) / 50) << "title left";

  // A quit signal ends the game cleanly, with its save written.
  EXPECT_EQ(w.Quit(), 0) << ReadFile(w.log);
  EXPECT_TRUE(fs::exists(dir + "/save.db"));
}

TEST(GameWindowXvfb, RealGameStartsFromARealClick) {
  RunInXvfb({.filter = "GameWindowXvfbChild.*", .folder = "game_xvfb"});
}

}  // namespace
