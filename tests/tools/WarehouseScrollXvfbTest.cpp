// The warehouse grid scrolled by a real mouse drag and the real wheel on a virtual display,
// with and without a window manager. A headless twin of the game, stepped by the same
// moves as touches, says what the grid should show after each. The parent tests re-run
// this binary on a display of its own; the children do the work with the display set.
#include "engine/SqlitePreferences.h"
#include "tests/tools/XvfbGame.h"

namespace {

using namespace xvfb;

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

class WarehouseScrollChild : public WindowTest {
 protected:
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
  void Relocate() override { Locate(); }
  void ClickOn(const std::string& path) {
    Locate();
    WindowTest::ClickOn(path);
  }
  // Waits until the window draws the grid as the twin does; the last share of pixels that
  // differ in `worst`, the screenshot in `shot`.
  bool GridLooksLikeTwin(const std::string& name) { return Shows({"InventoryView"}, name); }
  int Px(float x) const { return w.g.ScreenX(x); }
  int Py(float y) const { return w.g.ScreenY(y); }
};

TEST_F(WarehouseScrollChild, DragAndWheel) {
  const std::string save = w.dir + "/tall.db";
  WriteTallGridSave(save);
  CopySave(save, w.dir + "/twin.db");
  ASSERT_NO_FATAL_FAILURE(Launch(save, "tall", w.dir + "/twin.db", 3));
  // The title on screen takes the click (the grid's comparisons below tell what followed).
  Shows({"StartClick"}, "title");
  ClickOn("StartClick");
  std::this_thread::sleep_for(500ms);
  // On a played save the calendar opens itself over the town: close it first.
  ClickOn("dailyPanel/Box/Closes");
  std::this_thread::sleep_for(300ms);
  ClickOn("WarehouseOpen");
  ASSERT_TRUE(GridLooksLikeTwin("top")) << "warehouse not shown: " << worst << " window at " << w.g.x << "," << w.g.y
                                        << " " << w.g.w << "x" << w.g.h;
  const Picture top = shot;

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
  ASSERT_FLOAT_EQ(twin->engine().scene().Find("InventoryGrid")->localPosition->y, 300);
  ASSERT_TRUE(GridLooksLikeTwin("dragged")) << "the window's grid is not where the twin's is: " << worst;
  const Picture dragged = shot;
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
  ASSERT_TRUE(GridLooksLikeTwin("wheeled")) << "the wheel did not scroll as the twin's: " << worst;
  const Picture wheeled = shot;
  EXPECT_GT(Changed(dragged, w.g, wheeled, w.g, grid), grid.Area(w.g) / 20) << "the grid did not move";
  ASSERT_EQ(w.Quit(), 0) << ReadFile(w.log);
}

TEST(WarehouseScrollXvfb, ByMouseWithoutAWindowManager) {
  RunInXvfb({.filter = "WarehouseScrollChild.DragAndWheel", .folder = "scroll_xvfb_bare"});
}
TEST(WarehouseScrollXvfb, ByMouseUnderAWindowManager) {
  RunInXvfb(
      {.filter = "WarehouseScrollChild.DragAndWheel", .folder = "scroll_xvfb_openbox", .windowManager = "openbox"});
}

}  // namespace
