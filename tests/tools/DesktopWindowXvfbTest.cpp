// THE WINDOW AS A DESKTOP GAME, played with real X input on a virtual display, each case
// once without a window manager and once under openbox: panels opened over panels come
// to the front, a click quicker than a frame still steps a held button, F11 twice gives
// back the same layout with clicks landing, the window remembers its size, a muted start
// writes only silence and a loud mix never reaches full scale (SDL's disk audio driver
// records what the game plays). The parent tests re-run this binary on a display of its own.
#include <cmath>
#include <cstring>

#include "engine/SqlitePreferences.h"
#include "tests/support/PlayedSave.h"
#include "tests/tools/XvfbGame.h"

namespace {

using namespace xvfb;

// A save past the first run: 50 Wood fill the 50 places of the warehouse.
void WritePlayedSave(const std::string& file, bool muted) {
  engine::SqlitePreferences p(file);
  PlayedSave{}.WriteTo(p);
  p.SetInt("money", 5000);
  p.SetInt("award", 1);
  // Today's calendar award is taken and locked, so the calendar does not open over the town.
  p.SetString("awardTime", "2099,1,1,0,0,0");
  p.SetString("item", PlayedSave::StockList({{1, 50}}));
  p.SetInt("bmute", muted ? 1 : 0);
  p.SetInt("smute", muted ? 1 : 0);
  p.Flush();
}

class DesktopWindow : public WindowTest {
 protected:
  // A save for the window game and the same one for its twin.
  void Saves(const std::string& name, bool muted) {
    save = w.dir + "/" + name + ".db";
    WritePlayedSave(save, muted);
    WritePlayedSave(w.dir + "/" + name + "-twin.db", muted);
    twin = std::make_unique<SceneTwin>(w.dir + "/" + name + "-twin.db");
  }
  // A window manager may still be placing or sizing the window when it is compared.
  void Relocate() override { w.g = Now(); }
  bool Active(const std::string& path) {
    engine::GameObject* o = twin->engine().scene().FindPath(path);
    return o && o->activeInHierarchy();
  }
  // The window's size and place on the screen as the X server has them (xdotool counts a
  // window manager's frame twice in the place).
  Geometry Now() { return ScreenGeometry(w.id); }

  std::string save;
};

using DesktopWindowChild = DesktopWindow;

// Panels opened over panels come to the front, and the leaderboard keeps clicks from the
// town; a press and release inside one frame on the plus button steps it once.
TEST_F(DesktopWindowChild, PanelsAndQuickClicks) {
  Saves("panels", true);
  ASSERT_TRUE(w.Start(save, "panels")) << w.log;
  w.g = Now();
  ASSERT_TRUE(twin->Do("frames 3")) << twin->err.str();
  ASSERT_TRUE(Shows({"StartClick"}, "title")) << what << " " << worst << "\n" << ReadFile(w.log);
  ASSERT_GT(w.g.w, 0);
  ClickOn("StartClick");
  ASSERT_TRUE(Shows({"moneyText", "WarehouseOpen"}, "town")) << what << " " << worst;

  // The leaderboard: it shows dimming the town, and a click on the town beneath it opens
  // nothing.
  ClickOn("RankButtonClick");
  ASSERT_TRUE(twin->Do("frames 3")) << twin->err.str();
  ASSERT_TRUE(Active("leaderboard"));
  ASSERT_TRUE(Shows({"leaderboard/0", "WarehouseOpen"}, "boards")) << what << " " << worst;
  const Region under = twin->Area("WarehouseOpen");
  Click(w.g, {(under.cx0 + under.cx1) / 2, (under.cy0 + under.cy1) / 2});
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(Shows({"leaderboard/0", "warehouse"}, "boards-click")) << "the click went through: " << what;
  ClickOn("leaderboard/0/Close");

  // From the production panel: a job finished into a full warehouse brings the message,
  // whose Expand brings the shop above the panel, whose coin button brings its dialog.
  ClickOn("Factory1_1");
  ASSERT_TRUE(Shows({"factory/0"}, "panel")) << what << " " << worst;
  ClickOn("factory/0/7");
  ASSERT_TRUE(twin->Do("clock add 6\nseconds 1")) << twin->err.str();
  std::this_thread::sleep_for(5s);
  ClickOn("Line1F");
  ASSERT_TRUE(Active("fullMessage")) << "the warehouse is not full";
  ASSERT_TRUE(Shows({"fullMessage/0"}, "full")) << what << " " << worst;
  ClickOn("fullMessage/0/ExpendShop");
  ASSERT_TRUE(Active("factory") && Active("warehouseShop"));
  ASSERT_TRUE(Shows({"warehouseShop/0"}, "shop")) << "the shop is not on top: " << what << " " << worst;
  ClickOn("warehouseShop/0/ExpandMoneyReal");
  ASSERT_TRUE(Shows({"warehouseExpandMoney/0"}, "expand")) << what << " " << worst;
  KeepShot(w, "expand", "window-expand-over-panel.png");
  for (const char* close : {"warehouseExpandMoney/0/Closes", "warehouseShop/0/Closes", "factory/0/1"}) ClickOn(close);

  // The sell dialog: one quick click on plus steps the quantity once.
  ClickOn("WarehouseOpen");
  ClickOn("Slot1.1");
  ASSERT_TRUE(Shows({"sellsText", "priceText"}, "sell")) << what << " " << worst;
  const auto plus = twin->Target("PlusButton");
  ASSERT_TRUE(plus);
  Output(fmt::format("xdotool mousemove {} {} sleep 0.2 mousedown 1 mouseup 1 sleep 0.3", w.g.ScreenX(plus->x),
                     w.g.ScreenY(plus->y)));
  ASSERT_TRUE(twin->Do("down PlusButton\nframes 1\nup PlusButton\nframes 2")) << twin->err.str();
  ASSERT_TRUE(Shows({"sellsText", "priceText"}, "plus", 5s)) << "plus did not step once: " << what << " " << worst;
  ASSERT_EQ(w.Quit(), 0) << ReadFile(w.log);
}

// F11 into fullscreen and out again: the layout fills the screen, clicks land in both
// modes, and the window comes back as it was. Closed and started again, it opens at the
// size it had.
TEST_F(DesktopWindowChild, FullscreenAndRememberedSize) {
  Saves("full", true);
  ASSERT_TRUE(w.Start(save, "full")) << w.log;
  w.g = Now();
  ASSERT_TRUE(twin->Do("frames 3")) << twin->err.str();
  ASSERT_TRUE(Shows({"StartClick"}, "title")) << what << " " << worst;
  std::this_thread::sleep_for(500ms);
  const Geometry before = Now();
  Output("xdotool windowfocus " + w.id + " sleep 0.2 key F11");
  ASSERT_TRUE(WaitFor([&] { return Now().w == 1280 && Now().h == 800; }, 10s))
      << "not fullscreen: " << Now().w << "x" << Now().h << "\n"
      << ReadFile(w.log);
  std::this_thread::sleep_for(500ms);
  w.g = Now();
  ASSERT_TRUE(Shows({"StartClick", "TitleText"}, "full-title")) << "cut layout: " << what << " " << worst;
  ClickOn("StartClick");
  ASSERT_TRUE(Shows({"moneyText", "WarehouseOpen"}, "full-town")) << "the click missed: " << what << " " << worst;

  Output("xdotool windowfocus " + w.id + " sleep 0.2 key F11");
  ASSERT_TRUE(WaitFor([&] { return Now().w == before.w && Now().h == before.h; }, 10s))
      << "not back: " << Now().w << "x" << Now().h;
  std::this_thread::sleep_for(500ms);
  w.g = Now();
  EXPECT_EQ(w.g.x, before.x);
  EXPECT_EQ(w.g.y, before.y);
  ASSERT_TRUE(Shows({"moneyText", "WarehouseOpen"}, "back-town")) << what << " " << worst;
  ClickOn("WarehouseOpen");
  ASSERT_TRUE(Shows({"warehouse/0"}, "back-warehouse")) << "the click missed: " << what << " " << worst;

  // A smaller window, closed: the next start without a size on the command line opens it
  // at that size.
  Output("xdotool windowsize " + w.id + " 1000 600");
  ASSERT_TRUE(WaitFor([&] { return Now().w == 1000 && Now().h == 600; }, 10s));
  std::this_thread::sleep_for(500ms);
  ASSERT_EQ(w.Quit(), 0) << ReadFile(w.log);
  EXPECT_NE(ReadFile(w.dir + "/window.ini").find("width=1000\nheight=600"), std::string::npos)
      << ReadFile(w.dir + "/window.ini");
  ASSERT_TRUE(w.Start(save, "again", {}, false)) << w.log;
  w.g = Now();
  EXPECT_EQ(w.g.w, 1000);
  EXPECT_EQ(w.g.h, 600);
  // Below the least readable size, a window is kept at it.
  Output("xdotool windowsize " + w.id + " 400 300");
  std::this_thread::sleep_for(1s);
  EXPECT_GE(Now().w, 960);
  EXPECT_GE(Now().h, 540);
  ASSERT_EQ(w.Quit(), 0) << ReadFile(w.log);
  // The terminal got no information lines; the log file has them.
  EXPECT_EQ(ReadFile(w.log).find("info: "), std::string::npos) << ReadFile(w.log);
  EXPECT_NE(ReadFile(w.dir + "/full.db").size(), 0u);
}

// Samples of a recording in the mixer's float format.
std::vector<float> Samples(const std::string& file) {
  const std::string bytes = ReadFile(file);
  std::vector<float> v(bytes.size() / sizeof(float));
  std::memcpy(v.data(), bytes.data(), v.size() * sizeof(float));
  return v;
}

// A start with the sound muted in the save writes nothing but silence; an unmuted one
// with music and clicks plays something and never reaches full scale.
TEST_F(DesktopWindowChild, MutedStartIsSilentAndTheMixNeverClips) {
  for (bool muted : {true, false}) {
    SCOPED_TRACE(muted ? "muted" : "sound on");
    const std::string name = muted ? "muted" : "loud";
    Saves(name, muted);
    const std::string out = w.dir + "/" + name + ".raw";
    ASSERT_TRUE(w.Start(save, name, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + out, "SDL_DISKAUDIODELAY=0"}, true))
        << w.log;
    w.g = Now();
    ASSERT_TRUE(twin->Do("frames 3")) << twin->err.str();
    ASSERT_TRUE(Shows({"StartClick"}, name + "-title")) << what << " " << worst;
    std::this_thread::sleep_for(1s);
    ClickOn("StartClick");
    for (int k = 0; k < 6; ++k) {
      ClickOn("WarehouseOpen");
      ClickOn("warehouse/0/Closes");
    }
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(w.Quit(), 0) << ReadFile(w.log);
    const std::vector<float> s = Samples(out);
    ASSERT_GT(s.size(), 44100u) << "no recording";
    float peak = 0;
    int full = 0;
    for (float v : s) {
      peak = std::max(peak, std::fabs(v));
      full += std::fabs(v) >= 1.0f;
    }
    if (muted) {
      EXPECT_EQ(peak, 0.0f) << "a muted start was heard";
    } else {
      EXPECT_GT(peak, 0.2f) << "nothing was heard";
      EXPECT_EQ(full, 0) << "samples at full scale; peak " << peak;
    }
  }
}

using Case = ChildCase;
class DesktopWindowXvfb : public ::testing::TestWithParam<Case> {};
TEST_P(DesktopWindowXvfb, Plays) {
  const std::string test = GetParam().test;
  RunInXvfb({.filter = "DesktopWindowChild." + test,
             .folder = "desktop_xvfb_" + test + (GetParam().wm ? "_wm" : ""),
             .windowManager = GetParam().wm ? "openbox" : ""});
}
INSTANTIATE_TEST_SUITE_P(Cases, DesktopWindowXvfb,
                         ::testing::Values(Case{"PanelsAndQuickClicks", false}, Case{"PanelsAndQuickClicks", true},
                                           Case{"FullscreenAndRememberedSize", false},
                                           Case{"FullscreenAndRememberedSize", true},
                                           Case{"MutedStartIsSilentAndTheMixNeverClips", false},
                                           Case{"MutedStartIsSilentAndTheMixNeverClips", true}),
                         ChildCaseName);

}  // namespace
