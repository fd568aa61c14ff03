// THE GAME'S CPU WHILE IT IDLES in a real window on a virtual X display: the process's own
// CPU time over 5 s from /proc, on the title screen, in the town with nothing to do, with a
// production panel open, and with the window unmapped. The renderer is the one the game
// picks for itself. The bounds are the goals with room for a loaded machine; the figures
// are printed either way.
// The parent tests re-run this binary on a display of its own, with and without a window
// manager; the children do the work with the display set.
#include <fstream>

#include "tests/tools/IdleScreens.h"

namespace {

using namespace xvfb;

// User plus system time of a process and all its threads, in seconds.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold spaces: the fields are counted from its closing bracket.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  double utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::atof(f.c_str());
    if (i == 15) {
      stime = std::atof(f.c_str());
      break;
    }
  }
  return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The share of one core the process used over `span`.
double CoreShare(pid_t pid, std::chrono::milliseconds span) {
  const double c0 = ProcessCpuSeconds(pid);
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(span);
  const double c1 = ProcessCpuSeconds(pid);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return (c1 - c0) / wall;
}

TEST(IdleCpuXvfbChild, TitleTownAndUnmappedWindowIdleNearZero) {
  const char* dirEnv = std::getenv(kChildDir);
  if (!dirEnv) GTEST_SKIP() << "runs only inside the Xvfb tests below";
  WindowGame w;
  w.dir = dirEnv;
  ASSERT_TRUE(w.Start(w.dir + "/save.db", "game")) << w.log;
  // Goals: 10 % of a core on the title and in the town, 25 % with a production panel open,
  // 2 % hidden. The bounds leave room for a machine that other work slows down (a woken
  // frame then takes longer). The title is measured 2 s after the start, when the start-up
  // work (clock request, first frames) has settled.
  constexpr double kShownBound = 0.25, kPanelBound = 0.45, kHiddenBound = 0.08;
  double share[4] = {};
  VisitIdleScreens(w, 2s, 1s, [&](IdleScreen s) { share[int(s)] = CoreShare(w.game->pid, 5s); });
  const double title = share[int(IdleScreen::Title)], townCpu = share[int(IdleScreen::Town)],
               panel = share[int(IdleScreen::Panel)], hidden = share[int(IdleScreen::Unmapped)];

  std::printf("idle CPU, share of one core over 5 s: title %.3f, town %.3f, panel %.3f, unmapped %.3f\n", title,
              townCpu, panel, hidden);
  RecordProperty("title", std::to_string(title));
  RecordProperty("town", std::to_string(townCpu));
  RecordProperty("panel", std::to_string(panel));
  RecordProperty("unmapped", std::to_string(hidden));
  EXPECT_LT(title, kShownBound);
  EXPECT_LT(townCpu, kShownBound);
  EXPECT_LT(panel, kPanelBound);
  EXPECT_LT(hidden, kHiddenBound);
  EXPECT_TRUE(w.game->Running()) << ReadFile(w.log);
  EXPECT_EQ(w.Quit(), 0) << ReadFile(w.log);
}

void RunChild(bool windowManager) {
  const std::string tag = windowManager ? "wm" : "bare";
  std::string log;
  RunInXvfb({.filter = "IdleCpuXvfbChild.*",
             .folder = "idle_cpu_" + tag,
             .windowManager = windowManager ? "openbox" : "",
             .softwareRenderer = false},
            &log);
  if (auto at = log.find("idle CPU"); at != std::string::npos)
    std::printf("%s (%s)\n", log.substr(at, log.find('\n', at) - at).c_str(), tag.c_str());
}

TEST(IdleCpuXvfb, IdleWindowWithoutManager) {
  RunChild(false);
}
TEST(IdleCpuXvfb, IdleWindowUnderOpenbox) {
  RunChild(true);
}

}  // namespace
