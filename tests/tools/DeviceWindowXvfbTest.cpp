// THE DEVICE SERVICES IN A REAL WINDOW: the banner along the bottom, a rewarded video
// watched by mouse, the map zoomed by the held buttons and by Ctrl+wheel, and the store
// pages opened through the desktop opener (a stand-in on PATH that records its argument).
// The game runs on a virtual X display, without and with a window manager; the parent
// tests re-run this binary on a display of its own, the child does the work.
#include "services/MapZoom.h"
#include "tests/tools/XvfbGame.h"

namespace {

using namespace xvfb;

// The town map between the top bar, the zoom buttons, the guide panel and the menu row.
const Region kMap{-540, -240, 320, 280};
// The banner's strip along the bottom: 50 dp at 96 dpi on a 720 px high window.
const Region kBanner{-600, -358, 600, -334};

class DeviceWindow : public WindowTest {
 protected:
  // Holds the mouse button on `path` until the map stops changing (the end of the zoom's
  // range), however slowly a loaded machine runs the frames.
  void Hold(const std::string& path) {
    const auto at = twin->Target(path);
    ASSERT_TRUE(at) << path;
    Output(fmt::format("xdotool mousemove {} {} sleep 0.2 mousedown 1", w.g.ScreenX(at->x), w.g.ScreenY(at->y)));
    Picture last = w.Shot("holding");
    for (int i = 0; i < 40; ++i) {
      std::this_thread::sleep_for(1s);
      Picture now = w.Shot("holding");
      if (i > 0 && Changed(last, w.g, now, w.g, kMap) == 0) break;
      last = std::move(now);
    }
    Output("xdotool mouseup 1 sleep 0.3");
  }
  // The twin's zoom factor `steps` steps above the smallest one: reached from the start's
  // factor and place with `fromStart`, else from the smallest factor (where the map's left
  // edge lies on the canvas's, whatever came before).
  void TwinZoom(int steps, bool fromStart) {
    MapZoom* t = twin->engine().scene().Find("GameManager")->GetComponent<MapZoom>();
    if (fromStart) {
      t->zoom = 1;
      twin->engine().scene().Find("TownMap")->localPosition = mapStart;
      for (int i = 24; i < steps; ++i) t->ZoomIn();
      for (int i = steps; i < 24; ++i) t->ZoomOut();
      return;
    }
    for (int i = 0; i < 200; ++i) t->ZoomOut();
    for (int i = 0; i < steps; ++i) t->ZoomIn();
  }
  // The zoom step (0: smallest factor, 120: largest) whose picture of the map is nearest
  // the window's: every tenth step first, then the steps around the nearest of those.
  int SeenZoom(const Picture& shot, bool fromStart = false) {
    int best = -1, bestChanged = 0;
    auto consider = [&](int k) {
      if (k < 0 || k > 120) return;
      TwinZoom(k, fromStart);
      const int n = Changed(shot, w.g, twin->Render(), SceneTwin::kCanvas, kMap);
      if (best < 0 || n < bestChanged) best = k, bestChanged = n;
    };
    for (int k = 0; k <= 120; k += 10) consider(k);
    const int coarse = best;
    for (int k = coarse - 9; k <= coarse + 9; ++k)
      if (k != coarse) consider(k);
    std::printf("zoom step %d (%d pixels differ)\n", best, bestChanged);
    return best;
  }

  engine::Vec3 mapStart;
};

using DeviceWindowChild = DeviceWindow;

TEST_F(DeviceWindowChild, BannerVideoZoomAndStorePages) {
  // The store settings of a publisher, a short house video, and a recording opener.
  {
    std::ofstream s(w.dir + "/settings.toml");
    s << "[web]\nversion_test_mode = true\n[store]\nhost = \"http://store.test\"\npackage_id = \"town.game\"\n"
         "developer_id = \"Town+Games\"\n[ads]\nhouse_countdown_seconds = 1\n";
  }
  fs::create_directories(w.dir + "/bin");
  {
    std::ofstream o(w.dir + "/bin/xdg-open");
    o << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << w.dir << "/opened.txt'\n";
  }
  fs::permissions(w.dir + "/bin/xdg-open", fs::perms::owner_all);
  w.env = {"PATH=" + w.dir + "/bin:" + std::getenv("PATH")};
  const std::string save = w.dir + "/save.db";
  ASSERT_NO_FATAL_FAILURE(Launch(save, "game", "", 3));
  if (Have("xwininfo")) w.g = ScreenGeometry(w.id);
  ASSERT_TRUE(WaitFor([&] { return twin->Target("StartClick").has_value() && w.Shot("title").ok(); }));
  std::this_thread::sleep_for(1s);
  ClickOn("StartClick");

  // The house banner along the bottom of the town screen: dark blue with gold letters.
  Picture town;
  ASSERT_TRUE(WaitFor([&] {
    town = w.Shot("town");
    return kBanner.Count(town, w.g, 30, 40, 70, 40) > kBanner.Area(w.g) / 2;
  })) << "no banner: "
      << kBanner.Count(town, w.g, 30, 40, 70, 40) << " of " << kBanner.Area(w.g);
  EXPECT_GT(kBanner.Count(town, w.g, 255, 219, 102, 60), 50) << "the banner's text";
  KeepShot(w, "town", "window-town-banner.png");

  // The rewarded video by mouse: the countdown panel, then one cash more.
  const Region cash = twin->Area("cashText");
  ClickOn("ShowRewardAd");
  Picture after;
  EXPECT_TRUE(WaitFor([&] {
    after = w.Shot("rewarded");
    return Changed(town, w.g, after, w.g, cash) > 20 && Changed(town, w.g, after, w.g, kMap) < 100;
  })) << "the cash counter did not change after the video";

  // Held zoom buttons: to the largest factor and to the smallest, the map drawn as the twin
  // draws it at that factor.
  mapStart = twin->engine().scene().Find("TownMap")->localPosition;
  Hold("ZoomIn");
  const Picture in = w.Shot("zoom-in");
  KeepShot(w, "zoom-in", "window-zoom-in.png");
  EXPECT_EQ(SeenZoom(in, true), 120);
  Hold("ZoomOut");
  const Picture out = w.Shot("zoom-out");
  KeepShot(w, "zoom-out", "window-zoom-out.png");
  EXPECT_EQ(SeenZoom(out), 0);

  // Ctrl+wheel over the map: a pinch, so up zooms in and down zooms out again.
  const auto mid = std::pair{w.g.ScreenX(-100), w.g.ScreenY(60)};
  Output(fmt::format("xdotool mousemove {} {} sleep 0.2 keydown ctrl sleep 0.1", mid.first, mid.second) +
         " click --repeat 8 --delay 120 4 sleep 0.1 keyup ctrl sleep 0.6");
  const int up = SeenZoom(w.Shot("wheel-up"));
  EXPECT_GE(up, 4) << "Ctrl+wheel up did not zoom in";
  KeepShot(w, "wheel-up", "window-zoom-wheel.png");
  Output("xdotool keydown ctrl sleep 0.1 click --repeat 4 --delay 120 5 sleep 0.1 keyup ctrl sleep 0.6");
  const int down = SeenZoom(w.Shot("wheel-down"));
  EXPECT_LT(down, up) << "Ctrl+wheel down did not zoom out";
  // The plain wheel over the map zooms it too.
  Output("xdotool click --repeat 4 --delay 120 4 sleep 0.6");
  EXPECT_GT(SeenZoom(w.Shot("plain-wheel-up")), down) << "the plain wheel over the map did not zoom in";

  // The store pages from the settings panel, through the opener.
  ClickOn("SettingClick");
  std::this_thread::sleep_for(500ms);
  ClickOn("OnClick1");
  ClickOn("OnClick2");
  EXPECT_TRUE(WaitFor([&] { return ReadFile(w.dir + "/opened.txt").size() > 60; }, 10s));
  EXPECT_EQ(
      ReadFile(w.dir + "/opened.txt"),
      "http://store.test/store/apps/details?id=town.game\nhttp://store.test/store/apps/developer?id=Town+Games\n");

  ASSERT_EQ(w.Quit(), 0) << ReadFile(w.log);
  EXPECT_EQ(Stored(save, "cash"), "2") << "the first run's 1 cash and the video's";
}

// Side by side, each on a display of its own.
TEST(DeviceWindow, AloneAndUnderAWindowManager) {
  std::thread bare([] { RunInXvfb({.filter = "DeviceWindowChild.*", .folder = "device_xvfb"}); });
  RunInXvfb({.filter = "DeviceWindowChild.*", .folder = "device_xvfb_wm", .windowManager = "openbox"});
  bare.join();
}

}  // namespace
