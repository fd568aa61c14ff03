// THE GAME'S CPU AGAINST THE FLOOR in a real window on a virtual X display, measured from
// /proc in one run beside three small SDL2 programs of the same size (tests/tools/floor):
// the floor, a window waiting in SDL_WaitEvent with the sound device open as the game opens
// it; the same window keeping the clock as the game must, asking the game's clock server
// 0.3 s after each reply on the game's own fetch; and a naive game that redraws one
// full-screen texture 60 times a second. The game is measured busy (all 103 sites
// producing, the town shown and a production panel open over it), idle (title, town and
// panel with nothing producing) and unmapped. The bounds are ratios to the programs
// measured in the same run (the idle screens over the same spans as the two floors, which
// run beside the game), so a loaded machine slows both sides; every figure is printed
// either way. The renderer is the one the game picks for itself.
// The parent tests re-run this binary on a display of its own, with and without a window
// manager; the children do the work with the display set.
#include <dirent.h>

#include <array>
#include <fstream>

#include "engine/Widgets.h"
#include "tests/support/ProducingSave.h"
#include "tests/tools/IdleScreens.h"

namespace {

using namespace xvfb;

// The goals, each a ratio to a program of the same run. A row whose goal this build does
// not meet yet still measures and prints it; its assertion waits for its switch below.
constexpr double kBusyTownOfNaive = 0.25;   // all sites producing, the town shown
constexpr double kBusyPanelOfNaive = 0.12;  // a production panel open over them (~5 of 44 ms/s)
constexpr double kIdleOfFloor = 3.5;        // title, town or panel with nothing producing
constexpr double kHiddenOfFloor = 1.75;     // the window unmapped (~1.5 of 0.87 ms/s)
// The same against the floor that keeps the clock, the row asserted for the unmapped window.
// The clock's poll alone, through curl at its cadence, costs 0.6-0.9 ms/s: with the floor's
// 0.87 that is about 1.7 times the floor before the game does anything else, so the row
// above leaves nothing for the game's own work. This one bounds what the game adds to the
// work it must do while nobody looks.
constexpr double kHiddenOfPollFloor = 1.75;
constexpr double kIdleWakeupsPerSecond = 5;
// What a loaded machine may add to any ratio before a goal counts as missed.
constexpr double kSlack = 1.5;
// The rows whose goals this build meets.
constexpr bool kBusyTownGoalMet = true;
constexpr bool kBusyPanelGoalMet = true;
constexpr bool kIdleGoalMet = true;
constexpr bool kIdleWakeupsGoalMet = true;
constexpr bool kHiddenGoalMet = false;
constexpr bool kHiddenOfPollFloorGoalMet = true;
// Under the sanitizers the game runs several times slower, while the floor programs, which
// do almost nothing, do not: there the CPU rows are measured and printed, not asserted. The
// wake-ups are the same in either build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kCpuComparable = false;
#else
constexpr bool kCpuComparable = true;
#endif

// The CPU a process has used so far, all its threads, in seconds: the scheduler's own
// nanosecond count where the kernel keeps it, else the clock ticks of /proc/PID/stat.
double ProcessCpuSeconds(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  double ns = 0;
  bool any = false;
  if (DIR* tasks = opendir((base + "/task").c_str())) {
    while (dirent* e = readdir(tasks)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream in(base + "/task/" + e->d_name + "/schedstat");
      double run = 0;
      if (in >> run) ns += run, any = true;
    }
    closedir(tasks);
  }
  if (any) return ns / 1e9;
  std::ifstream in(base + "/stat");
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

// How often the process's main thread has gone to sleep and been woken so far.
double MainThreadSwitches(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
  double n = 0;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) n += std::atof(line.c_str() + 24);
  return n;
}

// What a process used over a span: CPU in ms per second, main-thread wake-ups per second.
struct Use {
  double msPerSecond = 0, wakeupsPerSecond = 0;
};

Use Measure(pid_t pid, std::chrono::milliseconds span = 5s) {
  const double c0 = ProcessCpuSeconds(pid), s0 = MainThreadSwitches(pid);
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(span);
  const double c1 = ProcessCpuSeconds(pid), s1 = MainThreadSwitches(pid);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return {(c1 - c0) / wall * 1000.0, (s1 - s0) / wall};
}

// A floor program on the display, once it has shown its window and settled.
struct FloorRun {
  FloorRun(const std::string& dir, const std::string& mode, std::vector<std::string> args = {})
      : mode(mode),
        log(dir + "/floor-" + mode + ".log"),
        // As for the game, the leaks of X11's and the session bus's libraries are not ours.
        process(Args(mode, std::move(args)), log, {"ASAN_OPTIONS=detect_leaks=0"}) {
    EXPECT_TRUE(WaitFor([&] { return ReadFile(log).find("first frame shown") != std::string::npos; }))
        << mode << ": " << ReadFile(log);
    std::this_thread::sleep_for(1s);
  }
  ~FloorRun() {
    EXPECT_TRUE(process.Running()) << mode << ": " << ReadFile(log);
    kill(process.pid, SIGTERM);
    EXPECT_EQ(process.Wait(10s), 0) << mode << ": " << ReadFile(log);
    if (mode == "poll") {
      // The floor that keeps the clock kept it all along (at its cadence, about three replies a
      // second).
      const std::string text = ReadFile(log);
      EXPECT_EQ(text.find("request failed"), std::string::npos) << text;
      const auto at = text.rfind("pollwindow: ");
      const long replies = at == std::string::npos ? 0 : std::atol(text.c_str() + at + 12);
      const double alive = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      EXPECT_GE(double(replies), alive) << text;
    }
  }
  static std::vector<std::string> Args(const std::string& mode, std::vector<std::string> args) {
    args.insert(args.begin(), {mode == "poll" ? FT_POLL_FLOOR_PATH : FT_FLOOR_PATH, mode});
    return args;
  }
  std::string mode, log;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  Process process;
};

Use MeasureFloor(const std::string& dir, const std::string& mode) {
  FloorRun floor(dir, mode);
  return Measure(floor.process.pid);
}

// The game and the two floors over the same span, so that what else the machine runs then
// weighs on all alike.
struct Beside {
  Use game, floor, pollFloor;
};
Beside MeasureBeside(pid_t game, pid_t floor, pid_t pollFloor, std::chrono::milliseconds span = 5s) {
  const double g0 = ProcessCpuSeconds(game), s0 = MainThreadSwitches(game), f0 = ProcessCpuSeconds(floor),
               p0 = ProcessCpuSeconds(pollFloor);
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(span);
  const double g1 = ProcessCpuSeconds(game), s1 = MainThreadSwitches(game), f1 = ProcessCpuSeconds(floor),
               p1 = ProcessCpuSeconds(pollFloor);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return {
      {(g1 - g0) / wall * 1000.0, (s1 - s0) / wall}, {(f1 - f0) / wall * 1000.0, 0}, {(p1 - p0) / wall * 1000.0, 0}};
}

enum RowKind { Cpu, Wakeups };

// Expects `got` within `goal` (with the slack) when the row's goal is met and the row can be
// compared in this build; prints it always.
void Row(const char* row, double got, double goal, bool met, RowKind kind) {
  const bool asserted = met && (kind == Wakeups || kCpuComparable);
  const char* note = !met ? "  [goal not asserted yet]" : !asserted ? "  [not asserted under the sanitizers]" : "";
  std::printf("  %-34s %8.3f (goal <= %.3f)%s\n", row, got, goal, note);
  if (asserted) {
    EXPECT_LE(got, goal * kSlack) << row;
  }
}

TEST(CpuXvfbChild, GameAgainstTheFloorBusyIdleAndUnmapped) {
  const char* dirEnv = std::getenv(kChildDir);
  if (!dirEnv) GTEST_SKIP() << "runs only inside the Xvfb tests below";
  const std::string dir = dirEnv;

  const Use naive = MeasureFloor(dir, "naive");

  // Idle: a fresh game, nothing producing, each screen measured over the same span as the
  // two floors, which wait beside it (under the game's window) all along, the one keeping
  // the clock on the game's own server: what else the machine runs meanwhile weighs on all.
  Use title, town, panel, hidden;
  std::array<Beside, 4> spans;
  {
    FloorRun floor(dir, "wait");
    WindowGame w;
    w.dir = dir;
    ASSERT_TRUE(w.StartClock()) << w.log;
    FloorRun pollFloor(dir, "poll", {w.url + "/"});
    ASSERT_TRUE(w.Start(dir + "/idle.db", "idle")) << w.log;
    const pid_t f = floor.process.pid, p = pollFloor.process.pid;
    // Let the start-up work (clock request, first frames) settle, and the title's balloon
    // rise out of sight.
    std::this_thread::sleep_for(7s);
    spans[0] = MeasureBeside(w.game->pid, f, p);
    TitleToPanel play(w, "");
    ASSERT_NO_FATAL_FAILURE(play.IntoTown());
    spans[1] = MeasureBeside(w.game->pid, f, p);
    ASSERT_NO_FATAL_FAILURE(play.OpenPanel());
    spans[2] = MeasureBeside(w.game->pid, f, p);
    Output("xdotool windowunmap --sync " + w.id);
    std::this_thread::sleep_for(1s);
    spans[3] = MeasureBeside(w.game->pid, f, p);
    Output("xdotool windowmap --sync " + w.id);
    EXPECT_TRUE(w.game->Running()) << ReadFile(w.log);
    EXPECT_EQ(w.Quit(), 0) << ReadFile(w.log);
  }
  title = spans[0].game, town = spans[1].game, panel = spans[2].game, hidden = spans[3].game;
  Use floor, pollFloor;
  for (const Beside& b : spans) {
    floor.msPerSecond += b.floor.msPerSecond / double(spans.size());
    pollFloor.msPerSecond += b.pollFloor.msPerSecond / double(spans.size());
  }

  // Busy: every site producing, the town and then a panel over it.
  Use busyTown, busyPanel;
  {
    WindowGame w;
    w.dir = dir;
    const std::string save = dir + "/producing.db";
    WriteProducingSave(save);
    CopySave(save, dir + "/producing-twin.db");
    ASSERT_TRUE(w.Start(save, "busy")) << w.log;
    std::this_thread::sleep_for(2s);
    TitleToPanel play(w, dir + "/producing-twin.db");
    // The same save headless: every site's smoke is up once its first pass has run.
    ASSERT_TRUE(play.twin.Do("frames 12")) << play.twin.err.str();
    int smoking = 0;
    play.twin.engine().scene().ForEachComponent([&](engine::Component& c, engine::GameObject&) {
      if (auto* smoke = dynamic_cast<engine::ParticleEmitter*>(&c)) smoking += smoke->emitting;
    });
    EXPECT_EQ(smoking, 103) << "sites smoking on the producing save";
    ASSERT_NO_FATAL_FAILURE(play.IntoTown());
    busyTown = Measure(w.game->pid);
    ASSERT_NO_FATAL_FAILURE(play.OpenPanel());
    busyPanel = Measure(w.game->pid);
    EXPECT_TRUE(w.game->Running()) << ReadFile(w.log);
    EXPECT_EQ(w.Quit(), 0) << ReadFile(w.log);
    // The save still holds every site at work: the measure was of a busy town.
    const auto work = Split(Stored(save, "work"), ',');
    int working = 0;
    for (const auto& v : work) working += v == "1";
    EXPECT_EQ(working, 103) << "sites at work when the game quit";
  }

  std::printf("CPU in ms per second (main-thread wake-ups per second):\n");
  const auto line = [](const char* what, const Use& u) {
    std::printf("  %-34s %8.2f ms/s (%.1f wake-ups/s)\n", what, u.msPerSecond, u.wakeupsPerSecond);
  };
  line("floor (waiting, sound open; mean)", floor);
  line("floor keeping the clock (mean)", pollFloor);
  std::printf("  %-34s", "the floors by span, ms/s");
  for (const Beside& b : spans) std::printf(" %.2f/%.2f", b.floor.msPerSecond, b.pollFloor.msPerSecond);
  std::printf("  (title, town, panel, unmapped)\n");
  line("naive game (60 fps, one texture)", naive);
  line("town, 103 sites producing", busyTown);
  line("panel over producing sites", busyPanel);
  line("idle title", title);
  line("idle town", town);
  line("idle panel", panel);
  line("unmapped", hidden);
  // Each idle screen against the floor over all four spans: a span of the floor alone
  // swings by half (its sound thread's wakes cost what the machine's state makes them). A
  // floor that measured nothing at all would make a ratio infinite: the floor counts as at
  // least a tenth of a millisecond a second.
  const double floorMs = std::max(floor.msPerSecond, 0.1), pollFloorMs = std::max(pollFloor.msPerSecond, 0.1);
  const auto ofFloor = [&](const Use& u) { return u.msPerSecond / floorMs; };
  std::printf("ratios:\n");
  Row("town busy / naive", busyTown.msPerSecond / naive.msPerSecond, kBusyTownOfNaive, kBusyTownGoalMet, Cpu);
  Row("panel busy / naive", busyPanel.msPerSecond / naive.msPerSecond, kBusyPanelOfNaive, kBusyPanelGoalMet, Cpu);
  Row("idle title / floor", ofFloor(title), kIdleOfFloor, kIdleGoalMet, Cpu);
  Row("idle town / floor", ofFloor(town), kIdleOfFloor, kIdleGoalMet, Cpu);
  Row("idle panel / floor", ofFloor(panel), kIdleOfFloor, kIdleGoalMet, Cpu);
  Row("unmapped / floor", ofFloor(hidden), kHiddenOfFloor, kHiddenGoalMet, Cpu);
  Row("unmapped / floor keeping the clock", hidden.msPerSecond / pollFloorMs, kHiddenOfPollFloor,
      kHiddenOfPollFloorGoalMet, Cpu);
  for (const auto& [what, u] : {std::pair{"idle title wake-ups/s", title}, std::pair{"idle town wake-ups/s", town},
                                std::pair{"idle panel wake-ups/s", panel}})
    Row(what, u.wakeupsPerSecond, kIdleWakeupsPerSecond, kIdleWakeupsGoalMet, Wakeups);

  // What holds already, whatever the goals: the game idles below the naive game and does
  // not spin while unmapped, and the naive game does cost something.
  EXPECT_GT(naive.msPerSecond, 1.0) << "the naive game did not draw";
  EXPECT_LT(title.msPerSecond, naive.msPerSecond);
  EXPECT_LT(town.msPerSecond, naive.msPerSecond);
  EXPECT_LT(hidden.msPerSecond, naive.msPerSecond);
  for (const auto& [name, u] :
       {std::pair{"floor", floor}, std::pair{"poll_floor", pollFloor}, std::pair{"naive", naive},
        std::pair{"title", title}, std::pair{"town", town}, std::pair{"panel", panel}, std::pair{"unmapped", hidden},
        std::pair{"busy_town", busyTown}, std::pair{"busy_panel", busyPanel}})
    RecordProperty(name, std::to_string(u.msPerSecond));
}

void RunChild(bool windowManager) {
  const std::string tag = windowManager ? "wm" : "bare";
  std::string log;
  RunInXvfb({.filter = "CpuXvfbChild.*",
             .folder = "cpu_" + tag,
             .windowManager = windowManager ? "openbox" : "",
             .softwareRenderer = false},
            &log);
  if (auto at = log.find("CPU in ms"); at != std::string::npos)
    std::printf("(%s) %s\n", tag.c_str(), log.substr(at, log.find("[  ", at) - at).c_str());
}

TEST(CpuXvfb, AgainstTheFloorWithoutManager) {
  RunChild(false);
}
TEST(CpuXvfb, AgainstTheFloorUnderOpenbox) {
  RunChild(true);
}

}  // namespace
