// HOW OFTEN THE IDLE GAME WAKES in a real window on a virtual X display: the main thread's
// voluntary context switches (each one a sleep that ended) and the process's CPU over 5 s
// from /proc, on the title screen, in the town with nothing producing, with a production
// panel open and with the window unmapped. Wake-ups are counted, not timed: a loaded
// machine runs the same number of timers, so the bound holds there too. The clock is
// polled 0.3 s after each reply, by the web fetch's own thread, which wakes the loop once
// a reply is in: about three a second.
#include <fstream>

#include "tests/tools/IdleScreens.h"

namespace {

using namespace xvfb;

// A field of /proc/PID/status, such as "voluntary_ctxt_switches" (of the main thread).
long long StatusField(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(name + ":", 0) == 0) return std::atoll(line.c_str() + name.size() + 1);
  return -1;
}

// The CPU time of the process and all its threads, in seconds, to the nanosecond.
double CpuSeconds(pid_t pid) {
  double sum = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    double ns = 0;
    if (in >> ns) sum += ns / 1e9;
  }
  return sum;
}

struct Idle {
  double wakeups = 0;  // main thread, a second
  double cpuMs = 0;    // whole process, ms a second
};

Idle Measure(pid_t pid, std::chrono::milliseconds span) {
  const long long w0 = StatusField(pid, "voluntary_ctxt_switches");
  const double c0 = CpuSeconds(pid);
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(span);
  const long long w1 = StatusField(pid, "voluntary_ctxt_switches");
  const double c1 = CpuSeconds(pid);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return {double(w1 - w0) / wall, 1000 * (c1 - c0) / wall};
}

class IdleWakeupsXvfbChild : public WindowTest {};

TEST_F(IdleWakeupsXvfbChild, IdleScreensWakeSeldom) {
  ASSERT_TRUE(w.Start(w.dir + "/save.db", "game")) << w.log;
  // The title's balloon rises out of sight within the first seconds; each other screen is
  // measured once the loop has been still a while (the last input or picture 1.5 s back).
  Idle idle[4];
  VisitIdleScreens(w, 7s, 2s, [&](IdleScreen s) { idle[int(s)] = Measure(w.game->pid, 5s); });
  const Idle title = idle[int(IdleScreen::Title)], town = idle[int(IdleScreen::Town)],
             panel = idle[int(IdleScreen::Panel)], hidden = idle[int(IdleScreen::Unmapped)];

  std::printf(
      "idle wake-ups a second (CPU ms a second): title %.1f (%.2f), town %.1f (%.2f), panel %.1f (%.2f), "
      "unmapped %.1f (%.2f)\n",
      title.wakeups, title.cpuMs, town.wakeups, town.cpuMs, panel.wakeups, panel.cpuMs, hidden.wakeups, hidden.cpuMs);
  // The goal for the idle screens; a loop that woke to send each poll would make it about
  // six, and every 0.1 s routine waking the loop ten more. Unmapped, the window's own
  // notices add a few.
  constexpr double kWakeBound = 5;
  for (const auto& [name, idle] : {std::pair{"title", title}, {"town", town}, {"panel", panel}})
    EXPECT_LT(idle.wakeups, kWakeBound) << name;
  EXPECT_LT(hidden.wakeups, kWakeBound + 1) << "unmapped";
  EXPECT_TRUE(w.game->Running()) << ReadFile(w.log);
  EXPECT_EQ(w.Quit(), 0) << ReadFile(w.log);
}

TEST(IdleWakeupsXvfb, IdleWindowWithoutManager) {
  std::string log;
  RunInXvfb({.filter = "IdleWakeupsXvfbChild.*", .folder = "idle_wakeups", .softwareRenderer = false}, &log);
  if (auto at = log.find("idle wake-ups"); at != std::string::npos)
    std::printf("%s\n", log.substr(at, log.find('\n', at) - at).c_str());
}

}  // namespace
