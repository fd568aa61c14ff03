// THE REAL GAME IN A REAL WINDOW: the built factorytown against a clockd of its own, on
// a virtual X display, tapped with real X input (xdotool) and checked on screenshots of
// the X screen (ImageMagick's import). The parent test re-runs this binary under
// `xvfb-run -a`; the child does the work with the display set.
#include "tests/tools/XvfbGame.h"

namespace {

using namespace xvfb;

constexpr const char* kChildEnv = "FT_GAME_XVFB_DIR";

// Regions of the game's layout (scene/GameScene.cpp), in canvas units.
const Region kTitleText{-400, 100, 400, 200};   // "Factory Town", navy
const Region kStartButton{-140, -80, 140, 0};   // the green Start button
const Region kCoinCounter{420, 306, 600, 346};  // light pills of the top bar
const Region kCashCounter{190, 306, 330, 346};
const Region kWarehouseCounter{-575, 306, -425, 346};
constexpr int kNavy[3] = {31, 51, 107};
constexpr int kGreen[3] = {80, 190, 90};
constexpr int kPill[3] = {225, 215, 195};

TEST(GameWindowXvfbChild, StartShowsTheTownWithItsCounters) {
  const char* dirEnv = std::getenv(kChildEnv);
  if (!dirEnv) GTEST_SKIP() << "runs only inside the Xvfb test below";
  const std::string dir = dirEnv;

  Process clockd({FT_CLOCKD_PATH, "--port", "0"}, dir + "/clockd.log");
  std::string url;
  ASSERT_TRUE(WaitFor([&] {
    const std::string log = ReadFile(dir + "/clockd.log");
    const auto at = log.find("listening on ");
    if (at == std::string::npos || log.find('\n', at) == std::string::npos) return false;
    url = log.substr(at + 13, log.find('\n', at) - at - 13);
    return true;
  })) << ReadFile(dir + "/clockd.log");

  // The game's own folders stay in the test's directory. X11's own leaks are not ours:
  // leak checks are off for the game alone.
  Process game({FT_GAME_PATH, "--save", dir + "/save.db", "--settings", dir + "/settings.toml", "--clock-url",
                url + "/", "--width", "1280", "--height", "720", "--windowed", "--seed", "1"},
               dir + "/game.log",
               {"XDG_DATA_HOME=" + dir, "XDG_CONFIG_HOME=" + dir, "XDG_STATE_HOME=" + dir, "XDG_CACHE_HOME=" + dir,
                "ASAN_OPTIONS=detect_leaks=0"});
  std::string id;
  ASSERT_TRUE(WaitFor([&] {
    std::istringstream in(Output("xdotool search --onlyvisible --name '^Factory Town$' 2>/dev/null"));
    return static_cast<bool>(in >> id);
  })) << "no game window; "
      << ReadFile(dir + "/game.log");
  const Geometry g = WindowGeometry(id);
  ASSERT_GE(g.w, 640) << "window " << id;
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
  kill(game.pid, SIGTERM);
  EXPECT_EQ(game.Wait(30s), 0) << ReadFile(dir + "/game.log");
  EXPECT_TRUE(fs::exists(dir + "/save.db"));
}

TEST(GameWindowXvfb, RealGameStartsFromARealClick) {
  if (std::getenv(kChildEnv)) GTEST_SKIP();
  if (!Have("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  if (!Have("xdotool") || !Have("import")) GTEST_SKIP() << "xdotool or ImageMagick's import is not installed (./setup)";
  const fs::path dir = fs::path(FT_BINARY_DIR) / ("game_xvfb_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The software renderer on Xvfb keeps Mesa out of the picture (and of the sanitizer build).
  const std::string cmd = std::string("env ") + kChildEnv + "=" + dir.string() +
                          " SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
                          "xvfb-run -a -s '-screen 0 1280x800x24' /proc/" +
                          std::to_string(::getpid()) + "/exe --gtest_filter=GameWindowXvfbChild.* >" +
                          (dir / "child.log").string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(status, 0) << ReadFile((dir / "child.log").string()) << "\nscreenshots in " << dir;
  if (status == 0 && !HasFailure()) fs::remove_all(dir);
}

}  // namespace
