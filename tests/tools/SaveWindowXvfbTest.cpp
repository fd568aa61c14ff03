// A SAVE THAT CANNOT BE KEPT, SHOWN IN THE REAL WINDOW: a second game on a save another game
// holds says so in its message panel, which the player closes with a real click. Run on a
// virtual display with and without a window manager; what the window should show comes
// from a headless twin in the same situation.
#include "tests/tools/XvfbGame.h"

namespace {

using namespace xvfb;
constexpr const char* kChildEnv = "FT_SAVE_XVFB_DIR";

// The share of the object's pixels at `path` that the window draws clearly otherwise than
// the twin.
double Away(const WindowGame& w, const Picture& shot, SceneTwin& twin, const Picture& want, const std::string& path) {
  const Region r = twin.Area(path);
  return double(Changed(shot, w.g, want, SceneTwin::kCanvas, r)) / std::max(1, r.Area(SceneTwin::kCanvas));
}

bool Shows(WindowGame& w, SceneTwin& twin, const std::string& path, const std::string& name) {
  const Picture want = twin.Render();
  double d = 1;
  const bool ok = WaitFor(
      [&] {
        const Picture shot = w.Shot(name);
        d = shot.ok() ? Away(w, shot, twin, want, path) : 1;
        return d <= 0.01;
      },
      20s);
  std::printf("%s: %s differs on %.4f of its pixels\n", name.c_str(), path.c_str(), d);
  return ok;
}

// Where the window's inside lies on the screen: under a reparenting window manager
// xdotool reports it within its frame, xwininfo on the screen.
void PlaceOnScreen(WindowGame& w) {
  std::istringstream in(Output("xwininfo -id " + w.id));
  for (std::string line; std::getline(in, line);) {
    if (auto at = line.find("Absolute upper-left X:"); at != std::string::npos) w.g.x = std::stoi(line.substr(at + 22));
    if (auto at = line.find("Absolute upper-left Y:"); at != std::string::npos) w.g.y = std::stoi(line.substr(at + 22));
  }
}

TEST(SaveWindowXvfbChild, ASaveInUseIsShownAndTheMessageClosesByClick) {
  const char* dir = std::getenv(kChildEnv);
  if (!dir) GTEST_SKIP() << "runs only inside the Xvfb tests below";
  WindowGame w;
  w.dir = dir;
  const std::string save = w.dir + "/save.db";
  SceneTwin holder(save);  // the first game: it holds the save
  ASSERT_FALSE(holder.session.saveInUse());
  ASSERT_TRUE(w.Start(save, "second")) << w.log;
  if (Have("xwininfo")) PlaceOnScreen(w);
  SceneTwin twin(save);  // a second game headless, in the window's situation
  ASSERT_TRUE(twin.session.saveInUse());
  ASSERT_TRUE(twin.Do("frames 30\n")) << twin.err.str();
  EXPECT_TRUE(Shows(w, twin, "message", "in-use")) << "the window shows the save is in use";
  KeepShot(w, "in-use", "save-in-use.png");

  const auto at = twin.Target("message/0/Closes");
  ASSERT_TRUE(at);
  Click(w.g, *at);
  ASSERT_TRUE(twin.Do("tap message/0/Closes\nframes 5\n")) << twin.err.str();
  ASSERT_FALSE(twin.engine().scene().Find("message")->activeInHierarchy());
  EXPECT_TRUE(Shows(w, twin, "message", "closed")) << "the message closed in the window";
  EXPECT_EQ(w.Quit(), 0) << ReadFile(w.log);
  EXPECT_NE(ReadFile(w.log).find("in use by another game"), std::string::npos);
}

// Runs the child test on its own virtual display, bare or under a window manager.
void RunChild(bool windowManager) {
  if (std::getenv(kChildEnv)) GTEST_SKIP();
  if (!Have("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  if (!Have("xdotool") || !Have("import")) GTEST_SKIP() << "xdotool or ImageMagick's import is not installed (./setup)";
  if (windowManager && !Have("openbox")) GTEST_SKIP() << "openbox is not installed (./setup)";
  const std::string name = windowManager ? "wm" : "bare";
  const fs::path dir = fs::path(FT_BINARY_DIR) / ("save_xvfb_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string child = std::string("/proc/") + std::to_string(::getpid()) +
                            "/exe --gtest_filter=SaveWindowXvfbChild.*";
  const std::string inner = windowManager ? "openbox & sleep 1; " + child + "; s=$?; kill %1; exit $s" : child;
  const std::string cmd = std::string("env ") + kChildEnv + "=" + dir.string() +
                          " SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
                          "xvfb-run -a -s '-screen 0 1280x800x24' sh -c '" +
                          inner + "' >" + (dir / "child.log").string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(status, 0) << ReadFile((dir / "child.log").string()) << "\nscreenshots in " << dir;
  if (status == 0 && !::testing::Test::HasFailure()) fs::remove_all(dir);
}

TEST(SaveWindowXvfb, ASaveInUseShownInABareWindow) {
  RunChild(false);
}
TEST(SaveWindowXvfb, ASaveInUseShownUnderAWindowManager) {
  RunChild(true);
}

}  // namespace
