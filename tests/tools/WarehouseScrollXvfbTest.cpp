// The warehouse grid scrolled by a real mouse drag and the real wheel on a virtual display,
// with and without a window manager. A headless twin of the game, stepped by the same
// moves as touches, says what the grid should show after each. The parent tests re-run
// this binary under `xvfb-run -a`; the children do the work with the display set.
#include "engine/SqlitePreferences.h"
#include "tests/tools/XvfbGame.h"

namespace {

using namespace xvfb;
constexpr const char* kChildEnv = "FT_SCROLL_XVFB_DIR";
constexpr const char* kWmEnv = "FT_SCROLL_XVFB_WM";

// A played save with a grid of 5 x 50 cells and every item in stock, so that every cell
// shows an icon and a count.
void WriteTallGridSave(const std::string& file) {
  engine::SqlitePreferences save(file);
  save.SetInt("play", 1);
  save.SetInt("maxId", 47);
  save.SetInt("xrow", 5);
  save.SetInt("yrow", 50);
  save.SetInt("size", 100000);
  std::string stock = "0";
  for (int id = 1; id <= 47; ++id) stock += "," + std::to_string(id);
  save.SetString("item", stock);
  save.Flush();
}

class WarehouseScrollChild : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dir = std::getenv(kChildEnv);
    if (!dir) GTEST_SKIP() << "runs only inside the Xvfb tests below";
    w.dir = dir;
    if (const char* wm = std::getenv(kWmEnv); wm && *wm) {
      wmProcess = std::make_unique<Process>(std::vector<std::string>{wm}, w.dir + "/wm.log");
      std::this_thread::sleep_for(500ms);
      ASSERT_TRUE(wmProcess->Running()) << ReadFile(w.dir + "/wm.log");
    }
  }
  // A window manager may move or resize the window after it shows: ask where it is now.
  // Under a reparenting manager the reported position counts the frame twice, so the
  // window's origin on the screen is found by moving the pointer to it.
  void Locate() {
    w.g = WindowGeometry(w.id);
    std::map<std::string, int> v;
    std::istringstream in(Output("xdotool mousemove --window " + w.id + " 0 0 getmouselocation --shell"));
    for (std::string line; std::getline(in, line);)
      if (auto eq = line.find('='); eq != std::string::npos) v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    w.g.x = v["X"];
    w.g.y = v["Y"];
  }
  void ClickOn(const std::string& path) {
    Locate();
    const auto at = twin->Target(path);
    ASSERT_TRUE(at) << path << " is not where a pointer reaches it";
    Click(w.g, *at);
    ASSERT_TRUE(twin->Do("tap " + path)) << twin->err.str();
  }
  // Waits until the window draws the grid as the twin does; the last share of pixels that
  // differ in `worst`.
  bool GridLooksLikeTwin(const std::string& name, Picture& shot) {
    const Picture want = twin->Render();
    const Region r = twin->Area("InventoryView");
    const int area = std::max(1, r.Area(SceneTwin::kCanvas));
    return WaitFor(
        [&] {
          Locate();
          shot = w.Shot(name);
          worst = double(Changed(shot, w.g, want, SceneTwin::kCanvas, r)) / area;
          return shot.ok() && worst <= 0.01;
        },
        20s);
  }
  int Px(float x) const { return w.g.ScreenX(x); }
  int Py(float y) const { return w.g.ScreenY(y); }

  std::unique_ptr<Process> wmProcess;
  WindowGame w;
  std::unique_ptr<SceneTwin> twin;
  double worst = 0;
};

TEST_F(WarehouseScrollChild, DragAndWheel) {
  const std::string save = w.dir + "/tall.db";
  WriteTallGridSave(save);
  fs::copy_file(save, w.dir + "/twin.db");
  ASSERT_TRUE(w.Start(save, "tall")) << w.log;
  twin = std::make_unique<SceneTwin>(w.dir + "/twin.db");
  ASSERT_TRUE(twin->Do("frames 3")) << twin->err.str();
  std::this_thread::sleep_for(1s);
  ClickOn("StartClick");
  std::this_thread::sleep_for(500ms);
  ClickOn("WarehouseOpen");
  Picture top;
  ASSERT_TRUE(GridLooksLikeTwin("top", top))
      << "warehouse not shown: " << worst << " window at " << w.g.x << "," << w.g.y << " " << w.g.w << "x" << w.g.h;

  // A mouse drag up by 300 from the middle of the grid, in steps: the lower rows come up
  // and no cell is clicked (the sell dialog stays shut).
  const float x = 0, y = -50;
  Locate();
  Output(fmt::format("xdotool mousemove {} {} sleep 0.2 mousedown 1 sleep 0.2", Px(x), Py(y)));
  for (int k = 1; k <= 3; ++k) Output(fmt::format("xdotool mousemove {} {} sleep 0.1", Px(x), Py(y + 100.f * k)));
  Output("xdotool sleep 0.2 mouseup 1 sleep 0.3");
  ASSERT_TRUE(
      twin->Do(fmt::format("touch {0} {1} began\nframes 1\ntouch {0} {2} moved\nframes 1\n"
                           "touch {0} {2} ended\nframes 1\n",
                           x, y, y + 300)))
      << twin->err.str();
  ASSERT_FLOAT_EQ(twin->engine().scene().Find("InventoryGrid")->localPosition.y, 300);
  Picture dragged;
  ASSERT_TRUE(GridLooksLikeTwin("dragged", dragged)) << "the window's grid is not where the twin's is: " << worst;
  const Region grid = twin->Area("InventoryView");
  EXPECT_GT(Changed(top, w.g, dragged, w.g, grid), grid.Area(w.g) / 20) << "the grid did not move";
  EXPECT_FALSE(twin->engine().scene().Find("sell")->activeSelf());
  KeepShot(w, "dragged", "window-warehouse-scrolled.png");

  // Three wheel steps towards the user scroll three steps further down the list.
  Output(fmt::format("xdotool mousemove {} {} sleep 0.2 click 5 sleep 0.1 click 5 sleep 0.1 click 5 sleep 0.3", Px(x),
                     Py(y)));
  twin->engine().input.wheelSteps = -3;
  twin->engine().input.wheelPosition = {x, y};
  ASSERT_TRUE(twin->Do("frames 1")) << twin->err.str();
  Picture wheeled;
  ASSERT_TRUE(GridLooksLikeTwin("wheeled", wheeled)) << "the wheel did not scroll as the twin's: " << worst;
  EXPECT_GT(Changed(dragged, w.g, wheeled, w.g, grid), grid.Area(w.g) / 20) << "the grid did not move";
  ASSERT_EQ(w.Quit(), 0) << ReadFile(w.log);
}

void RunChild(const std::string& wm) {
  if (std::getenv(kChildEnv)) GTEST_SKIP();
  if (!Have("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  if (!Have("xdotool") || !Have("import")) GTEST_SKIP() << "xdotool or ImageMagick's import is not installed (./setup)";
  if (!wm.empty() && !Have(wm.c_str())) GTEST_SKIP() << wm << " is not installed (./setup)";
  const fs::path dir =
      fs::path(FT_BINARY_DIR) / ("scroll_xvfb_" + (wm.empty() ? "bare" : wm) + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string cmd = std::string("env ") + kChildEnv + "=" + dir.string() + " " + kWmEnv + "=" + wm +
                          " SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
                          "xvfb-run -a -s '-screen 0 1280x800x24' /proc/" +
                          std::to_string(::getpid()) + "/exe --gtest_filter=WarehouseScrollChild.DragAndWheel >" +
                          (dir / "child.log").string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(status, 0) << ReadFile((dir / "child.log").string()) << "\nscreenshots in " << dir;
  if (status == 0 && !::testing::Test::HasFailure()) fs::remove_all(dir);
}

TEST(WarehouseScrollXvfb, ByMouseWithoutAWindowManager) {
  RunChild("");
}
TEST(WarehouseScrollXvfb, ByMouseUnderAWindowManager) {
  RunChild("openbox");
}

}  // namespace
