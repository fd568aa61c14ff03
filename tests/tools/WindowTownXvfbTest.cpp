// THE TOWN'S FEATURES BY MOUSE in the real window: the calendar, an order, a recipe, a
// coin pack and the town level, each opened from the town screen with real X input on
// a virtual display, once bare and once under a window manager; the save after quitting
// holds what was done. A headless twin stepped by the same taps says where to click and
// what the window should show, as in the roads' window tests.
#include <sqlite3.h>

#include "engine/SqlitePreferences.h"
#include "tests/tools/XvfbGame.h"

namespace {

using namespace xvfb;
constexpr const char* kChildEnv = "FT_TOWN_XVFB_DIR";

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

// A save past the first run: 30 Wood, 100 cash, order 1 asks for 12 Wood, the calendar
// at day 1, the town level 0.
void WritePlayedSave(const std::string& file) {
  engine::SqlitePreferences p(file);
  for (auto [k, v] : std::initializer_list<std::pair<const char*, int>>{
           {"play", 1},      {"tutorialCount", 12}, {"maxId", 47},      {"size", 50},      {"xrow", 5},
           {"yrow", 10},     {"cash", 100},         {"money", 7},       {"quest1_1", 1},   {"count1_1", 12},
           {"quest2_1", 2},  {"count2_1", 10},      {"quest2_2", 11},   {"count2_2", 10},  {"quest3_1", 2},
           {"count3_1", 10}, {"quest3_2", 19},      {"count3_2", 10},   {"quest3_3", 12},  {"count3_3", 5},
           {"quest4_1", 19}, {"count4_1", 10},      {"quest4_2", 13},   {"count4_2", 5},   {"quest4_3", 14},
           {"count4_3", 1}})
    p.SetInt(k, v);
  std::string stock = "0,30";
  for (int i = 2; i <= 47; ++i) stock += ",0";
  p.SetString("item", stock);
  p.Flush();
}

// Where the window's drawing area lies on the screen. Under a reparenting window manager
// xdotool adds the frame's offset twice; xwininfo reports the absolute corner.
Geometry ClientGeometry(const std::string& id) {
  Geometry g = WindowGeometry(id);
  if (!Have("xwininfo")) return g;
  std::istringstream in(Output("xwininfo -id " + id));
  for (std::string line; std::getline(in, line);) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon), value = line.substr(colon + 1);
    if (key.find("Absolute upper-left X") != std::string::npos) g.x = std::stoi(value);
    if (key.find("Absolute upper-left Y") != std::string::npos) g.y = std::stoi(value);
  }
  return g;
}

class Town : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dir = std::getenv(kChildEnv);
    if (!dir) GTEST_SKIP() << "runs only inside the Xvfb tests below";
    w.dir = dir;
  }
  void ClickOn(const std::string& path) {
    const auto at = twin->Target(path);
    ASSERT_TRUE(at) << path << " is not where a pointer reaches it";
    Click(w.g, *at);
    ASSERT_TRUE(twin->Do("tap " + path)) << twin->err.str();
  }
  bool Shows(const std::vector<std::string>& paths, const std::string& name, std::chrono::milliseconds limit = 20s) {
    const Picture want = twin->Render();
    const bool ok = WaitFor(
        [&] {
          shot = w.Shot(name);
          worst = 0;
          what.clear();
          for (const auto& p : paths) {
            const Region r = twin->Area(p);
            const double d = double(Changed(shot, w.g, want, SceneTwin::kCanvas, r)) /
                             std::max(1, r.Area(SceneTwin::kCanvas));
            worst = std::max(worst, d);
            if (d > kSame && what.empty()) what = p + " " + std::to_string(d);
          }
          return shot.ok() && worst <= kSame;
        },
        limit);
    std::printf("%s: %.4f %s\n", name.c_str(), worst, what.c_str());
    return ok;
  }
  static constexpr double kSame = 0.01;
  WindowGame w;
  std::unique_ptr<SceneTwin> twin;
  Picture shot;
  double worst = 0;
  std::string what;
};

using WindowTownChild = Town;

TEST_F(WindowTownChild, EachFeatureByMouse) {
  const std::string save = w.dir + "/town.db";
  WritePlayedSave(save);
  for (const char* suffix : {"", "-wal"})
    if (fs::exists(save + suffix)) fs::copy_file(save + suffix, w.dir + "/twin.db" + suffix);
  ASSERT_TRUE(w.Start(save, "town")) << w.log;
  // A window manager frames and moves the window after it appears: wait until it stays put.
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(250ms);
    const Geometry now = ClientGeometry(w.id);
    if (now.x == w.g.x && now.y == w.g.y && now.w == w.g.w && now.h == w.g.h && i >= 2) break;
    w.g = now;
  }
  twin = std::make_unique<SceneTwin>(w.dir + "/twin.db");
  ASSERT_TRUE(twin->Do("frames 3")) << twin->err.str();
  ASSERT_TRUE(Shows({"StartClick"}, "title")) << "no title screen: " << worst << "\n" << ReadFile(w.log);

  struct Move {
    std::string click, twinScript;
    std::vector<std::string> shows;
    std::string keep;
  };
  const std::vector<Move> moves = {
      // The calendar has opened itself behind the title: day 1 is taken.
      {"StartClick", "frames 31", {"dailyPanel/Box/buttonPanel/0"}, ""},
      {"Day1", "frames 31", {"Day1", "Day2"}, "window-calendar.png"},
      {"dailyPanel/Box/Closes", "", {"Open", "onClick"}, ""},
      // Order 1: twelve of the Wood delivered.
      {"Open", "", {"quest/Box/Order1", "quest/Box/Order2"}, "window-orders.png"},
      {"Receive1", "frames 8", {"quest/Box/Order2", "Reward2"}, ""},
      {"quest/Box/Close", "", {"CombinationOpen"}, ""},
      // Fire's recipe card.
      {"CombinationOpen", "", {"RecipeGrid"}, ""},
      {"RecipeGrid/2", "frames 1", {"combinationPanel1"}, "window-recipes.png"},
      {"combinationPanel/Box/Closes", "", {"CashShopOpen"}, ""},
      // The first coin pack.
      {"CashShopOpen", "", {"CoinOpen", "ItemOpen"}, ""},
      {"CoinOpen", "", {"coinScroll"}, ""},
      {"Coin1", "", {"buyMessage/Box"}, "window-shop.png"},
      {"Buy", "frames 8", {"coinScroll", "cashText", "moneyText"}, ""},
      {"cashShop/Box/Closes", "", {"onClick"}, ""},
      // Two steps of the town level, and the laboratory.
      {"onClick", "frames 2", {"build1"}, ""},
      {"onClick", "frames 2", {"build1", "build2", "build3"}, ""},
      {"Open_3", "", {"laboratory/Box"}, ""},
      {"laboratory/Box/Close", "", {"build2", "Open_3"}, ""},
  };
  int step = 0;
  for (const Move& m : moves) {
    SCOPED_TRACE(m.click);
    ClickOn(m.click);
    if (HasFatalFailure()) return;
    if (!m.twinScript.empty()) {
      ASSERT_TRUE(twin->Do(m.twinScript)) << twin->err.str();
    }
    const std::string name = "step" + std::to_string(step++);
    ASSERT_TRUE(Shows(m.shows, name)) << "after " << m.click << ": " << what << " " << worst;
    if (!m.keep.empty()) KeepShot(w, name, m.keep);
  }

  ASSERT_EQ(w.Quit(), 0) << ReadFile(w.log);
  const auto stock = Split(Stored(save, "item"), ',');
  ASSERT_GT(stock.size(), 1u) << "no stock list in the save";
  EXPECT_EQ(stock[1], "23") << "30 Wood, 5 from the calendar, 12 delivered";
  EXPECT_EQ(Stored(save, "awardCount"), "1");
  EXPECT_EQ(Stored(save, "award"), "1");
  EXPECT_EQ(Stored(save, "cash"), "41") << "100 + 1 for the order - 60 for the pack";
  EXPECT_EQ(Stored(save, "money"), "320") << "7 + 13 for the order + 300 from the pack";
  EXPECT_EQ(Stored(save, "build"), "2");
  EXPECT_NE(Stored(save, "count1_1"), "") << "a new order 1";
}

// Runs the child test on its own virtual display, with `windowManager` started first
// when given.
void RunChild(const std::string& tag, const std::string& windowManager) {
  if (std::getenv(kChildEnv)) GTEST_SKIP();
  if (!Have("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  if (!Have("xdotool") || !Have("import")) GTEST_SKIP() << "xdotool or ImageMagick's import is not installed (./setup)";
  if (!windowManager.empty() && !Have(windowManager.c_str())) GTEST_SKIP() << windowManager << " is not installed";
  const fs::path dir = fs::path(FT_BINARY_DIR) / ("town_xvfb_" + tag + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string child = "/proc/" + std::to_string(::getpid()) + "/exe --gtest_filter=WindowTownChild.*";
  const std::string inner =
      windowManager.empty() ? child : "sh -c '" + windowManager + " >/dev/null 2>&1 & sleep 1; exec " + child + "'";
  const std::string cmd = std::string("env ") + kChildEnv + "=" + dir.string() +
                          " SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
                          "xvfb-run -a -s '-screen 0 1280x800x24' " +
                          inner + " >" + (dir / "child.log").string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(status, 0) << ReadFile((dir / "child.log").string()) << "\nscreenshots in " << dir;
  if (status == 0 && !::testing::Test::HasFailure()) fs::remove_all(dir);
}

TEST(WindowTown, EachFeatureByMouse) {
  RunChild("bare", "");
}

TEST(WindowTown, EachFeatureByMouseUnderAWindowManager) {
  RunChild("wm", "openbox");
}

}  // namespace
