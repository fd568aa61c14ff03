// THE GAME'S ROADS PLAYED BY MOUSE in the real window: the Wood road and the whole first
// run, clicked with real X input on a virtual display. Where to click and what each part
// of the screen should show come from a headless twin of the game stepped by the same
// taps, so the tests follow the scene's look wherever it moves. The parent tests re-run
// this binary under `xvfb-run -a`; the children do the work with the display set.
#include <sqlite3.h>

#include "tests/tools/XvfbGame.h"

namespace {

using namespace xvfb;
constexpr const char* kChildEnv = "FT_ROADS_XVFB_DIR";

// What the stored preferences hold for `key`, as text ("" when missing).
std::string Stored(const std::string& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::string value;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT kind, ivalue, svalue FROM prefs WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int(st, 0) == 0 ? std::to_string(sqlite3_column_int(st, 1))
                                               : reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string p; std::getline(in, p, sep);) parts.push_back(p);
  return parts;
}

// One road: the window game, its twin, and the moves between them.
class Road : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dir = std::getenv(kChildEnv);
    if (!dir) GTEST_SKIP() << "runs only inside the Xvfb tests below";
    w.dir = dir;
  }

  // Clicks the object at `path` in the window and taps it in the twin.
  void ClickOn(const std::string& path) {
    const auto at = twin->Target(path);
    ASSERT_TRUE(at) << path << " is not where a pointer reaches it";
    Click(w.g, *at);
    ASSERT_TRUE(twin->Do("tap " + path)) << twin->err.str();
  }
  // Waits until the window shows, on each of the objects at `paths`, what the twin draws
  // there; the last screenshot in `shot`.
  bool Shows(const std::vector<std::string>& paths, const std::string& name, Picture& shot,
             std::chrono::milliseconds limit = 20s) {
    const Picture want = twin->Render();
    worst = 0;
    const bool ok = WaitFor(
        [&] {
          shot = w.Shot(name);
          worst = 0;
          what.clear();
          for (const auto& p : paths) {
            const double d = Away(shot, want, p);
            worst = std::max(worst, d);
            if (d > kSame && what.empty()) what = p + " " + std::to_string(d);
          }
          return shot.ok() && worst <= kSame;
        },
        limit);
    std::printf("%s: %.4f %s\n", name.c_str(), worst, what.c_str());
    return ok;
  }
  // The share of the object's pixels at `path` that the window draws clearly otherwise
  // than the twin's picture.
  double Away(const Picture& shot, const Picture& twinShot, const std::string& path) {
    const Region r = twin->Area(path);
    const int area = std::max(1, r.Area(SceneTwin::kCanvas));
    return double(Changed(shot, w.g, twinShot, SceneTwin::kCanvas, r)) / area;
  }

  // The window and the twin draw the same pixels but for antialiasing and the odd
  // animated spot; a changed digit of a text is more.
  static constexpr double kSame = 0.01;
  WindowGame w;
  std::unique_ptr<SceneTwin> twin;
  double worst = 0;
  std::string what;
};

using WindowRoadsChild = Road;

// Start, the first Wood site, three jobs against the real clock, three units collected.
TEST_F(WindowRoadsChild, WoodRoad) {
  const std::string save = w.dir + "/wood.db";
  ASSERT_TRUE(w.Start(save, "wood")) << w.log;
  twin = std::make_unique<SceneTwin>();
  ASSERT_TRUE(twin->Do("frames 30")) << twin->err.str();
  Picture shot;
  ASSERT_TRUE(Shows({"StartClick"}, "title", shot)) << "no title screen: " << worst << "\n" << ReadFile(w.log);

  ClickOn("StartClick");
  ASSERT_TRUE(Shows({"Factory1_1"}, "town", shot)) << "no town: " << worst;
  ClickOn("Factory1_1");
  const std::vector<std::string> lines = {"factory/0/5/6", "factory/0/5/7", "factory/0/5/8"};
  const std::vector<std::string> queue = {"factory/0/4/6", "factory/0/4/7", "factory/0/4/8"};
  std::vector<std::string> panel = {"factory/0/7", "factory/0/1"};
  panel.insert(panel.end(), lines.begin(), lines.end());
  ASSERT_TRUE(Shows(panel, "panel", shot)) << "no production panel: " << what << " " << worst;
  const Picture emptyPanel = twin->Render();

  for (int k = 0; k < 3; ++k) ClickOn("factory/0/7");
  ASSERT_TRUE(Shows(queue, "queued", shot, 5s)) << "three jobs not queued: " << what << " " << worst;
  // A running job: its bar grows and its remaining time counts down.
  const Picture first = w.Shot("running1");
  std::this_thread::sleep_for(1200ms);
  const Picture second = w.Shot("running2");
  KeepShot(w, "running2", "window-production-panel.png");
  EXPECT_GT(Changed(first, w.g, second, w.g, twin->Area("factory/0/3")), 100) << "the bar stands still";
  EXPECT_GT(Changed(first, w.g, second, w.g, twin->Area("factory/0/8")), 20) << "the time stands still";
  for (const auto& l : lines) EXPECT_LE(Away(second, emptyPanel, l), kSame) << l << " filled too early";

  // Three 4 s jobs, one after the other.
  ASSERT_TRUE(twin->Do("clock add 12\nseconds 1")) << twin->err.str();
  ASSERT_TRUE(Shows(lines, "filled", shot, 25s)) << "output lines not filled: " << what << " " << worst;
  KeepShot(w, "filled", "window-production-lines.png");
  for (const auto& l : lines) EXPECT_GT(Away(shot, emptyPanel, l), kSame) << l << " looks empty";
  for (const auto& q : queue) EXPECT_LE(Away(shot, emptyPanel, q), kSame) << q << " still queued";

  for (const auto& l : lines) ClickOn(l);
  ASSERT_TRUE(Shows(lines, "collected", shot, 5s)) << "lines not emptied: " << what << " " << worst;
  for (const auto& l : lines) EXPECT_LE(Away(shot, emptyPanel, l), kSame) << l;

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
  ASSERT_TRUE(w.Start(save, "first")) << w.log;
  twin = std::make_unique<SceneTwin>();
  ASSERT_TRUE(twin->Do("frames 3")) << twin->err.str();
  Picture shot;
  ASSERT_TRUE(Shows({"StartClick"}, "title", shot)) << "no title screen: " << worst << "\n" << ReadFile(w.log);

  // Each move: the click, the twin's own waiting, the parts that must then look alike,
  // and the screenshot kept for the docs.
  struct Move {
    std::string click, twinScript;
    std::vector<std::string> shows;
    std::string keep;
  };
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
  int step = 0;
  for (const Move& m : moves) {
    SCOPED_TRACE(m.click.empty() ? "waiting" : m.click);
    if (!m.click.empty()) ClickOn(m.click);
    if (HasFatalFailure()) return;
    if (!m.twinScript.empty()) {
      ASSERT_TRUE(twin->Do(m.twinScript)) << twin->err.str();
    }
    const std::string name = "step" + std::to_string(step++);
    ASSERT_TRUE(Shows(m.shows, name, shot, 25s)) << "after " << m.click << ": " << what << " " << worst;
    if (!m.keep.empty()) KeepShot(w, name, m.keep);
  }

  ASSERT_EQ(w.Quit(), 0) << ReadFile(w.log);
  EXPECT_EQ(Stored(save, "play"), "1");
  EXPECT_EQ(Stored(save, "tutorialCount"), "12");
  EXPECT_EQ(Stored(save, "money"), "101");
  const std::string stock = Stored(save, "item");
  ASSERT_GT(Split(stock, ',').size(), 1u) << "no stock list in the save";
  EXPECT_EQ(Split(stock, ',')[1], "40") << "the closing bonus";

  // Again on the same save: no tutorial, and the warehouse holds the same stock. The twin
  // starts from a copy of what the window game stored.
  for (const char* suffix : {"", "-wal"})
    if (fs::exists(save + suffix)) fs::copy_file(save + suffix, w.dir + "/twin.db" + suffix);
  ASSERT_TRUE(w.Start(save, "again")) << w.log;
  twin = std::make_unique<SceneTwin>(w.dir + "/twin.db");
  ASSERT_TRUE(twin->Do("frames 3")) << twin->err.str();
  ASSERT_TRUE(Shows({"StartClick"}, "again-title", shot)) << "no title screen: " << worst;
  ClickOn("StartClick");
  ASSERT_TRUE(Shows({"tutorial1", "moneyText"}, "again-town", shot)) << what << " " << worst;
  // On a played save the calendar has opened itself over the town; close it first.
  ClickOn("dailyPanel/Box/Closes");
  ClickOn("WarehouseOpen");
  ASSERT_TRUE(Shows({"Slot1.1"}, "again-warehouse", shot)) << "stock not kept: " << worst;
  ASSERT_EQ(w.Quit(), 0) << ReadFile(w.log);
  EXPECT_EQ(Stored(save, "item"), stock);
  EXPECT_EQ(Stored(save, "play"), "1");
}

// Runs one child test under its own virtual display.
void RunChild(const std::string& test) {
  if (std::getenv(kChildEnv)) GTEST_SKIP();
  if (!Have("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  if (!Have("xdotool") || !Have("import")) GTEST_SKIP() << "xdotool or ImageMagick's import is not installed (./setup)";
  const fs::path dir = fs::path(FT_BINARY_DIR) / ("roads_xvfb_" + test + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The software renderer on Xvfb keeps Mesa out of the picture (and of the sanitizer build).
  const std::string cmd = std::string("env ") + kChildEnv + "=" + dir.string() +
                          " SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
                          "xvfb-run -a -s '-screen 0 1280x800x24' /proc/" +
                          std::to_string(::getpid()) + "/exe --gtest_filter=WindowRoadsChild." + test + " >" +
                          (dir / "child.log").string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(status, 0) << ReadFile((dir / "child.log").string()) << "\nscreenshots in " << dir;
  if (status == 0 && !::testing::Test::HasFailure()) fs::remove_all(dir);
}

TEST(WindowRoads, WoodRoadByMouse) {
  RunChild("WoodRoad");
}
TEST(WindowRoads, FirstRunByMouse) {
  RunChild("FirstRun");
}

}  // namespace
