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
    return WaitFor(
        [&] {
          shot = w.Shot(name);
          worst = 0;
          for (const auto& p : paths) {
            const double d = Difference(shot, w.g, want, SceneTwin::kCanvas, twin->Area(p));
            worst = std::max(worst, d);
            if (d > kSame) what = p;
          }
          return shot.ok() && worst <= kSame;
        },
        limit);
  }
  // The window differs from the twin's picture on the object at `path` (the twin in
  // another state than the window).
  double Away(const Picture& shot, const Picture& twinShot, const std::string& path) {
    return Difference(shot, w.g, twinShot, SceneTwin::kCanvas, twin->Area(path));
  }

  // Per channel, on average: the window and the twin draw the same pixels but for
  // antialiasing and the odd animated spot.
  static constexpr double kSame = 12;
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

}  // namespace
