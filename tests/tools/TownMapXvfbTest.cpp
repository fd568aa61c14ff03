// THE WHOLE TOWN IN THE REAL WINDOW: every site built, the map dragged by mouse from one
// end of the street to the other with real X input, the far sites clicked open, the
// first Computer collected into the closing message. A headless twin of the game, given
// the same save and the same drags as touches, says what each part should show. Runs
// with no window manager and under openbox.
#include <set>

#include "engine/Widgets.h"
#include "sites/SiteRows5to38.h"
#include "tests/tools/XvfbGame.h"

namespace {

using namespace xvfb;

// A save past the first run with every site built, stock for a CPU job and one
// Computer waiting at the Computer site.
bool WriteSave(const std::string& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
  std::string sql =
      "CREATE TABLE prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, ivalue INTEGER, svalue TEXT);"
      "INSERT INTO prefs VALUES ('play',0,1,NULL),('tutorialCount',0,12,NULL),('maxId',0,47,NULL),"
      "('size',0,250,NULL),('xrow',0,5,NULL),('yrow',0,10,NULL),('cash',0,1,NULL),('money',0,500,NULL);";
  std::string locks = "0", fcount = "0", item = "0";
  for (int s = 1; s <= 188; ++s) {
    locks += IsSiteSlot(s) ? ",1" : ",0";
    fcount += s == 137 ? ",1" : ",0";
  }
  for (int id = 1; id <= 47; ++id) item += id == 17 || id == 28 || id == 30 ? ",2" : ",0";
  sql += "INSERT INTO prefs VALUES ('locks',1,NULL,'" + locks + "'),('fcount',1,NULL,'" + fcount +
         "'),('item',1,NULL,'" + item + "');";
  const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

class TownMapChild : public WindowTest {
 protected:
  TownMapChild() { same = 0.02; }

  // A drag by real X input from `from` to `to` (canvas units, same height), and the same
  // drag as touches in the twin.
  void Drag(engine::Vec2 from, float toX) {
    constexpr int kSteps = 12;
    std::string x = fmt::format("xdotool mousemove {} {} sleep 0.1 mousedown 1 sleep 0.1", w.g.ScreenX(from.x),
                                w.g.ScreenY(from.y));
    // Each touch line gives the touches of the next frame only.
    std::string t = fmt::format("touch {} {} began\nframes 1\n", from.x, from.y);
    for (int k = 1; k <= kSteps; ++k) {
      // Whole units, as the pointer moves by whole pixels.
      const float px = std::round(from.x + (toX - from.x) * float(k) / kSteps);
      x += fmt::format(" mousemove {} {} sleep 0.05", w.g.ScreenX(px), w.g.ScreenY(from.y));
      t += fmt::format("touch {} {} moved\nframes 1\n", px, from.y);
    }
    x += " sleep 0.1 mouseup 1 sleep 0.2";
    t += fmt::format("touch {} {} ended\nframes 2\n", toX, from.y);
    Output(x);
    ASSERT_TRUE(twin->Do(t)) << twin->err.str();
  }
  // The groups whose sign the twin has on screen now.
  std::vector<std::string> SignsOnScreen() {
    std::vector<std::string> out;
    engine::GameObject* street = twin->engine().scene().Find("FactorySites");
    for (std::size_t g = 0; street && g < street->childCount(); ++g) {
      engine::GameObject* sign = street->GetChild(g)->FindChild("Sign");
      const engine::Rect r = engine::WorldRect(*sign);
      if (r.xMin >= -640 && r.xMax <= 640) out.push_back(street->GetChild(g)->name);
    }
    return out;
  }
  float MapRight() { return engine::WorldRect(*twin->engine().scene().Find("TownMap")).xMax; }
};

TEST_F(TownMapChild, DragEndToEndAndOpenTheFarSites) {
  const std::string save = w.dir + "/town.db", twinSave = w.dir + "/twin.db";
  ASSERT_TRUE(WriteSave(save) && WriteSave(twinSave));
  ASSERT_NO_FATAL_FAILURE(Launch(save, "town", twinSave, 30));
  // A window manager may still move and frame the window once it shows.
  w.Settle();
  w.g = WindowGeometry(w.id);
  std::printf("window at %d,%d %dx%d\n", w.g.x, w.g.y, w.g.w, w.g.h);
  ASSERT_TRUE(Shows({"StartClick"}, "title")) << ReadFile(w.log);
  ClickOn("StartClick");
  ASSERT_TRUE(twin->Do("frames 10")) << twin->err.str();
  // On a played save the calendar opens itself over the town: close it first.
  ClickOn("dailyPanel/Box/Closes");
  ASSERT_TRUE(Shows({"Factory1_1", "Factory4_1"}, "town0")) << what << " " << worst;

  // Drag leftwards in the sky until the street's end meets the screen's right edge; each
  // screen shows the groups the twin shows, signs and buildings alike.
  std::vector<std::string> first = SignsOnScreen();
  std::set<std::string> seen(first.begin(), first.end());
  std::vector<std::string> shots = {w.dir + "/town0.png"};
  for (int step = 1; step <= 40 && MapRight() > 641; ++step) {
    Drag({400, 200}, -400);  // less than a screen less a sign: every sign is whole on one screen
    const std::vector<std::string> signs = SignsOnScreen();
    std::vector<std::string> parts;
    for (const auto& s : signs) parts.push_back(s + "/Sign");
    const std::string name = "town" + std::to_string(step);
    ASSERT_TRUE(Shows(parts, name, 10s)) << "after drag " << step << ": " << what << " " << worst;
    seen.insert(signs.begin(), signs.end());
    shots.push_back(w.dir + "/" + name + ".png");
  }
  EXPECT_NEAR(MapRight(), 640, 1) << "the drag did not reach the street's end";
  // Every product's group and the town centre came by.
  EXPECT_EQ(seen.size(), 39u);
  // One picture of the whole street from the screens of the sweep: each drag moved the
  // map by 800 units, so the left 800 of each screen (the whole of the last) tile it.
  if (const char* out = std::getenv("FT_SCREENS_DIR"); out && *out) {
    std::string cmd = "convert";
    for (std::size_t k = 0; k < shots.size(); ++k)
      cmd += fmt::format(" \\( {} -crop {}x{}+{}+{} +repage -resize 50% \\)", shots[k],
                         k + 1 < shots.size() ? 800 : w.g.w, 430, w.g.x, w.g.y + 220);
    Output(cmd + fmt::format(" +append {}/window-town-street.png", out));
  }

  // The far end: the CPU site's panel, a job queued from the stock.
  ClickOn("Factory32_1");
  ASSERT_TRUE(Shows({"factory/0/2", "factory/0/9", "factory/0/10", "factory/0/11"}, "cpu")) << what;
  ClickOn("factory/0/7");
  ASSERT_TRUE(Shows({"factory/0/4/6"}, "cpuJob")) << what;
  KeepShot(w, "cpuJob", "window-cpu-panel.png");
  ClickOn("factory/0/1");

  // The Computer waiting at the Computer site: collected, it shows the closing message.
  ClickOn("Factory35_1");
  ASSERT_TRUE(twin->Do("frames 5")) << twin->err.str();
  ASSERT_TRUE(Shows({"factory/0/2", "factory/0/5/6"}, "computer")) << what;
  ClickOn("factory/0/5/6");
  ASSERT_TRUE(twin->Do("frames 2")) << twin->err.str();
  ASSERT_TRUE(Shows({"endMessage/0/EndText", "endMessage/0/EndScore", "TopBar/scoreText"}, "closing")) << what;
  KeepShot(w, "closing", "window-closing-message.png");
  ClickOn("endMessage/0/Closes");
  ASSERT_EQ(w.Quit(), 0) << ReadFile(w.log);
}

// The child under a display of its own; ImageMagick's convert puts the street together.
TEST(TownMapWindow, WholeStreetByMouseWithoutAWindowManager) {
  RunInXvfb({.filter = "TownMapChild.*", .folder = "townmap_xvfb_bare", .tools = {"convert"}});
}
TEST(TownMapWindow, WholeStreetByMouseUnderOpenbox) {
  RunInXvfb(
      {.filter = "TownMapChild.*", .folder = "townmap_xvfb_openbox", .windowManager = "openbox", .tools = {"convert"}});
}

}  // namespace
