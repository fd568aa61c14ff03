// THE GAME'S ROADS PLAYED BY MOUSE in the real window: the Wood road and the whole first
// run, clicked with real X input on a virtual display. Where to click and what each part
// of the screen should show come from a headless twin of the game stepped by the same
// taps, so the tests follow the scene's look wherever it moves. The parent tests re-run
// this binary on a display of its own; the children do the work with the display set.
#include "tests/tools/XvfbGame.h"

namespace {

using namespace xvfb;

using WindowRoadsChild = WindowTest;

// Start, the first Wood site, three jobs against the real clock, three units collected.
TEST_F(WindowRoadsChild, WoodRoad) {
  const std::string save = w.dir + "/wood.db";
  ASSERT_NO_FATAL_FAILURE(Launch(save, "wood", "", 30));
  ASSERT_TRUE(Shows({"StartClick"}, "title")) << "no title screen: " << worst << "\n" << ReadFile(w.log);

  ClickOn("StartClick");
  ASSERT_TRUE(Shows({"Factory1_1"}, "town")) << "no town: " << worst;
  ClickOn("Factory1_1");
  const std::vector<std::string> lines = {"factory/0/5/6", "factory/0/5/7", "factory/0/5/8"};
  const std::vector<std::string> queue = {"factory/0/4/6", "factory/0/4/7", "factory/0/4/8"};
  std::vector<std::string> panel = {"factory/0/7", "factory/0/1"};
  panel.insert(panel.end(), lines.begin(), lines.end());
  ASSERT_TRUE(Shows(panel, "panel")) << "no production panel: " << what << " " << worst;
  const Picture emptyPanel = twin->Render();

  for (int k = 0; k < 3; ++k) ClickOn("factory/0/7");
  ASSERT_TRUE(Shows(queue, "queued", 5s)) << "three jobs not queued: " << what << " " << worst;
  // A running job: its bar grows and its remaining time counts down.
  const Picture first = w.Shot("running1");
  std::this_thread::sleep_for(1200ms);
  const Picture second = w.Shot("running2");
  KeepShot(w, "running2", "window-production-panel.png");
  EXPECT_GT(Changed(first, w.g, second, w.g, twin->Area("factory/0/3")), 100) << "the bar stands still";
  EXPECT_GT(Changed(first, w.g, second, w.g, twin->Area("factory/0/8")), 20) << "the time stands still";
  for (const auto& l : lines) EXPECT_LE(Away(second, emptyPanel, l), same) << l << " filled too early";

  // Three 4 s jobs, one after the other.
  ASSERT_TRUE(twin->Do("clock add 12\nseconds 1")) << twin->err.str();
  ASSERT_TRUE(Shows(lines, "filled", 25s)) << "output lines not filled: " << what << " " << worst;
  KeepShot(w, "filled", "window-production-lines.png");
  for (const auto& l : lines) EXPECT_GT(Away(shot, emptyPanel, l), same) << l << " looks empty";
  for (const auto& q : queue) EXPECT_LE(Away(shot, emptyPanel, q), same) << q << " still queued";

  for (const auto& l : lines) ClickOn(l);
  ASSERT_TRUE(Shows(lines, "collected", 5s)) << "lines not emptied: " << what << " " << worst;
  for (const auto& l : lines) EXPECT_LE(Away(shot, emptyPanel, l), same) << l;

  // The quit signal commits the save: three Wood in the stock, nothing left in the site.
  ASSERT_EQ(w.Quit(), 0) << ReadFile(w.log);
  const auto stock = Split(Stored(save, "item"), ',');
  ASSERT_GT(stock.size(), 1u) << "no stock list in the save";
  EXPECT_EQ(stock[1], "3");
  EXPECT_EQ(Split(Stored(save, "fcount"), ',').at(1), "0");
  EXPECT_EQ(Split(Stored(save, "goods"), '/').at(1), "0,0,0,0,0,0");
  EXPECT_EQ(Stored(save, "allProduction"), "3");
}

// A fresh save through the tutorial's twelve steps to the end of the first run, then the
// window game again on the same save.
TEST_F(WindowRoadsChild, FirstRun) {
  const std::string save = w.dir + "/first.db";
  ASSERT_NO_FATAL_FAILURE(Launch(save, "first", "", 3));
  ASSERT_TRUE(Shows({"StartClick"}, "title")) << "no title screen: " << worst << "\n" << ReadFile(w.log);

  const std::vector<Move> moves = {
      {"StartClick", "", {"tutorial1", "Factory1_1"}, "window-tutorial-step1.png"},
      {"Factory1_1", "", {"tutorial2", "MainCanvas/factory/0/7"}, ""},
      {"MainCanvas/factory/0/7", "", {"tutorial3", "MainCanvas/factory/0/4/6"}, ""},
      // The Wood job runs against the real clock in the window.
      {"", "clock add 6\nseconds 1", {"tutorial4", "Line1F"}, ""},
      {"Line1F", "frames 8", {"tutorial5", "Line1F"}, ""},
      {"MainCanvas/factory/0/1", "", {"tutorial6", "WarehouseOpen"}, ""},
      {"WarehouseOpen", "", {"tutorial7", "Slot1.1"}, "window-warehouse.png"},
      {"Slot1.1", "", {"tutorial8", "sellsText", "priceText"}, "window-sell-dialog.png"},
      {"Selling", "frames 8", {"tutorial9", "Slot1.1"}, ""},
      {"warehouse/Box/Closes", "", {"tutorial10", "Factory1_2"}, ""},
      {"Factory1_2", "", {"tutorial11", "MainCanvas/unlock/Box/Close_2"}, ""},
      {"MainCanvas/unlock/Box/Close_2", "", {"tutorial12", "TutorialFinal"}, "window-tutorial-step12.png"},
      // The closing bonus flies into the coin counter: both settle before they are compared.
      {"TutorialFinal", "frames 240", {"tutorial12", "moneyText"}, ""},
  };
  ASSERT_NO_FATAL_FAILURE(Play(moves, 25s));

  ASSERT_EQ(w.Quit(), 0) << ReadFile(w.log);
  EXPECT_EQ(Stored(save, "play"), "1");
  EXPECT_EQ(Stored(save, "tutorialCount"), "12");
  EXPECT_EQ(Stored(save, "money"), "101");
  const std::string stock = Stored(save, "item");
  ASSERT_GT(Split(stock, ',').size(), 1u) << "no stock list in the save";
  EXPECT_EQ(Split(stock, ',')[1], "40") << "the closing bonus";

  // Again on the same save: no tutorial, and the warehouse holds the same stock. The twin
  // starts from a copy of what the window game stored.
  CopySave(save, w.dir + "/twin.db");
  ASSERT_NO_FATAL_FAILURE(Launch(save, "again", w.dir + "/twin.db", 3));
  ASSERT_TRUE(Shows({"StartClick"}, "again-title")) << "no title screen: " << worst;
  ClickOn("StartClick");
  ASSERT_TRUE(Shows({"tutorial1", "moneyText"}, "again-town")) << what << " " << worst;
  // On a played save the calendar has opened itself over the town; close it first.
  ClickOn("dailyPanel/Box/Closes");
  ClickOn("WarehouseOpen");
  ASSERT_TRUE(Shows({"Slot1.1"}, "again-warehouse")) << "stock not kept: " << worst;
  ASSERT_EQ(w.Quit(), 0) << ReadFile(w.log);
  EXPECT_EQ(Stored(save, "item"), stock);
  EXPECT_EQ(Stored(save, "play"), "1");
}

TEST(WindowRoads, WoodRoadByMouse) {
  RunInXvfb({.filter = "WindowRoadsChild.WoodRoad", .folder = "roads_xvfb_WoodRoad"});
}
TEST(WindowRoads, FirstRunByMouse) {
  RunInXvfb({.filter = "WindowRoadsChild.FirstRun", .folder = "roads_xvfb_FirstRun"});
}

}  // namespace
