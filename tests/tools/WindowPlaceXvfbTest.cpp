// THE WINDOW'S OWN FILE, with the real game on a virtual display, each case once without
// a window manager and once under openbox: `window.ini` is written only through a temporary
// file of the game's own and readable by its owner alone, a remembered size larger than the
// display opens a window that fits it, and the remembered place holds over restarts. The
// parent tests re-run this binary on a display of its own.
#include <sys/stat.h>

#include "tests/tools/XvfbGame.h"

namespace {

using namespace xvfb;

// The screen that RunInXvfb gives the child.
constexpr int kScreenW = 1280, kScreenH = 800;

// What a window manager's frame adds on each side of the window, from the property the
// manager sets (all zero without one).
struct Frame {
  int left = 0, right = 0, top = 0, bottom = 0;
};

Frame FrameOf(const std::string& id) {
  Frame f;
  const std::string text = Output("xprop -id " + id + " _NET_FRAME_EXTENTS 2>/dev/null");
  const auto eq = text.find(" = ");
  if (eq != std::string::npos)
    std::sscanf(text.c_str() + eq + 3, "%d, %d, %d, %d", &f.left, &f.right, &f.top, &f.bottom);
  return f;
}

class WindowPlace : public WindowTest {
 protected:
  std::string Ini() const { return w.dir + "/window.ini"; }
  void WriteIni(const std::string& text) { std::ofstream(Ini(), std::ios::trunc) << text; }
  // Starts the game as it remembers its window (no size on the command line).
  void StartRemembered(const std::string& name) { ASSERT_TRUE(w.Start(w.dir + "/save.db", name, {}, false)) << w.log; }

  // The window with its frame, once the window manager (if any) has framed and placed it:
  // the same place and size read over half a second, which also gives a game that a
  // loaded machine runs late the time to take in where it was put before it is closed.
  Geometry Outer() {
    Geometry last{-1, -1, -1, -1}, now;
    auto since = std::chrono::steady_clock::now();
    const bool settled = WaitFor(
        [&] {
          const Geometry in = ScreenGeometry(w.id);
          const Frame f = FrameOf(w.id);
          now = {in.x - f.left, in.y - f.top, in.w + f.left + f.right, in.h + f.top + f.bottom};
          const bool framed = !wm || f.top > 0;
          if (now.x != last.x || now.y != last.y || now.w != last.w || now.h != last.h)
            since = std::chrono::steady_clock::now();
          last = now;
          return framed && std::chrono::steady_clock::now() - since >= 500ms;
        },
        20s);
    EXPECT_TRUE(settled) << "the window did not settle: " << now.x << "," << now.y << " " << now.w << "x" << now.h;
    return now;
  }
  // The game quits cleanly, with its window's file written.
  void Quit() {
    ASSERT_EQ(w.Quit(), 0) << ReadFile(w.log);
    ASSERT_TRUE(fs::exists(Ini()));
  }

  // A window manager on the display announces itself on the root window.
  const bool wm = Output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos;
};

using WindowPlaceChild = WindowPlace;

// A link planted where the temporary file goes is never written through, and the file the
// game leaves is its owner's alone, even where an older one was readable by all.
TEST_F(WindowPlaceChild, APlantedTempLinkIsNotFollowed) {
  const std::string mine = w.dir + "/mine.txt";
  std::ofstream(mine) << "the test's own file\n";
  WriteIni("width=1000\nheight=600\n");
  ASSERT_EQ(::chmod(Ini().c_str(), 0644), 0);
  fs::create_symlink(mine, Ini() + ".tmp");

  StartRemembered("link");
  Quit();
  EXPECT_EQ(ReadFile(mine), "the test's own file\n");
  struct stat st {};
  ASSERT_EQ(::lstat(Ini().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_NE(ReadFile(Ini()).find("width=1000\nheight=600\n"), std::string::npos) << ReadFile(Ini());
}

// A remembered size beyond the display, placed or not, opens a window within the display;
// the file it leaves opens the same way again.
TEST_F(WindowPlaceChild, AnOversizedRememberedWindowFitsTheDisplay) {
  struct Case {
    int width, height;
    const char* place;
  };
  const Case cases[] = {{100000, 100000, ""}, {20000, 12000, "x=0\ny=0\n"}, {8000, 8000, "x=300\ny=200\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}x{} {}", c.width, c.height, c.place));
    WriteIni(fmt::format("{}width={}\nheight={}\n", c.place, c.width, c.height));
    for (int start = 0; start < 2; ++start) {
      StartRemembered(fmt::format("big{}x{}-{}", c.width, c.height, start));
      if (HasFatalFailure()) return;
      const Geometry o = Outer();
      EXPECT_GE(o.x, 0);
      EXPECT_GE(o.y, 0);
      EXPECT_LE(o.x + o.w, kScreenW);
      EXPECT_LE(o.y + o.h, kScreenH);
      // Fitted, not shrunk to the least size.
      EXPECT_GE(o.w, kScreenW - 20);
      EXPECT_GE(o.h, kScreenH - 60);
      Quit();
      if (HasFatalFailure()) return;
    }
  }
}

// Started five times over, the window opens where and as large as it first did, and the
// first start honours the remembered place.
TEST_F(WindowPlaceChild, FiveRestartsKeepThePlace) {
  WriteIni("x=200\ny=100\nwidth=1000\nheight=600\n");
  StartRemembered("place0");
  const Geometry first = Outer();
  EXPECT_NEAR(first.x, 200, 2);
  EXPECT_NEAR(first.y, 100, 2);
  Quit();
  for (int start = 1; start <= 5; ++start) {
    SCOPED_TRACE(fmt::format("start {}: {}", start, ReadFile(Ini())));
    StartRemembered(fmt::format("place{}", start));
    if (HasFatalFailure()) return;
    const Geometry now = Outer();
    EXPECT_NEAR(now.x, first.x, 2);
    EXPECT_NEAR(now.y, first.y, 2);
    EXPECT_EQ(now.w, first.w);
    EXPECT_EQ(now.h, first.h);
    Quit();
    if (HasFatalFailure()) return;
  }
}

using Case = ChildCase;
class WindowPlaceXvfb : public ::testing::TestWithParam<Case> {};
TEST_P(WindowPlaceXvfb, Holds) {
  const std::string test = GetParam().test;
  RunInXvfb({.filter = "WindowPlaceChild." + test,
             .folder = "place_xvfb_" + test + (GetParam().wm ? "_wm" : ""),
             .windowManager = GetParam().wm ? "openbox" : "",
             .tools = {"xprop", "xwininfo"}});
}
INSTANTIATE_TEST_SUITE_P(Cases, WindowPlaceXvfb,
                         ::testing::Values(Case{"APlantedTempLinkIsNotFollowed", false},
                                           Case{"AnOversizedRememberedWindowFitsTheDisplay", false},
                                           Case{"AnOversizedRememberedWindowFitsTheDisplay", true},
                                           Case{"FiveRestartsKeepThePlace", false},
                                           Case{"FiveRestartsKeepThePlace", true}),
                         ChildCaseName);

}  // namespace
