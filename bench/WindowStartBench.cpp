// The window game as a player starts it, on an X display (run the benchmarks under
// tests/support/own-display.sh): the time from starting the program to its first window
// frame, warm (the art cache and the save from an earlier start) and cold (no art cache, a
// fresh save), each beside the smallest SDL2 program that shows a window (minimalwindow,
// SDL2 alone) started in the same iteration; and the game's peak resident memory in the town and
// with a production panel open. FT_BENCH_GAME names another build of the game to measure;
// with FT_BENCH_SHOTS set, the memory benchmark keeps screenshots of what it measured.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "tests/support/ProducingSave.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A program started with its output in a pipe that the benchmark reads.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<std::string> envText = env;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    started_ = Clock::now();
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Stop(); }

  pid_t pid() const { return pid_; }
  const std::string& output() const { return text_; }

  // Seconds from the start to the output line holding `what`; nothing when the program
  // ended or `limit` passed first.
  std::optional<double> Until(const std::string& what, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
      if (const auto at = text_.find(what, seen_); at != std::string::npos) {
        seen_ = at + what.size();
        return lineAt_;
      }
      if (!Read(until)) return std::nullopt;
    }
    return std::nullopt;
  }
  // Reads what the program writes for `span`, so that it never waits on a full pipe.
  void Drain(std::chrono::milliseconds span) {
    const auto until = Clock::now() + span;
    while (Clock::now() < until && Read(until)) {
    }
  }
  // SIGTERM, then SIGKILL if it has not ended in 10 s.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Read(until)) {
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    if (out_ >= 0) ::close(out_);
    out_ = -1;
  }

 private:
  // One read, waiting at most until `until`; false at the end of the output or the time.
  bool Read(Clock::time_point until) {
    if (out_ < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd p{out_, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) return false;
    lineAt_ = std::chrono::duration<double>(Clock::now() - started_).count();
    text_.append(buf, std::size_t(n));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  Clock::time_point started_;
  double lineAt_ = 0;
  std::string text_;
  std::size_t seen_ = 0;
};

// A folder of the build tree for the game's files, emptied first.
fs::path Folder(const std::string& name) {
  const fs::path dir = fs::path(FT_BINARY_DIR) / "bench-window" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The game built here, or the one FT_BENCH_GAME names (an older build, to compare with).
std::string GamePath() {
  const char* other = std::getenv("FT_BENCH_GAME");
  return other && *other ? other : FT_GAME_PATH;
}

std::vector<std::string> GameArgs(const fs::path& dir) {
  return {GamePath(),
          "--save",
          (dir / "save.db").string(),
          "--settings",
          (dir / "settings.toml").string(),
          "--width",
          "1280",
          "--height",
          "720",
          "--windowed",
          "--verbose"};
}

// The game keeps every file of its own in `dir`; both programs get the dummy sound driver.
std::vector<std::string> Env(const fs::path& dir) {
  const std::string d = dir.string();
  return {"XDG_DATA_HOME=" + d, "XDG_CONFIG_HOME=" + d, "XDG_STATE_HOME=" + d, "XDG_CACHE_HOME=" + d + "/cache",
          "SDL_AUDIODRIVER=dummy"};
}

bool NeedsDisplay(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  state.SkipWithError("needs an X display: run under tests/support/own-display.sh");
  return false;
}

constexpr const char* kFirstFrame = "first frame shown";

// Seconds from the start of `args` to its first window frame; the program is then ended.
std::optional<double> ToFirstFrame(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                   std::string* output = nullptr) {
  Child child(args, env);
  const std::optional<double> at = child.Until(kFirstFrame);
  child.Stop();
  if (output) *output = child.output();
  return at;
}

// The game's start to its first frame against the minimal program's, started alternately in
// each iteration. `cold` drops the art cache and the save before every start of the game.
void StartAgainstTheFloor(benchmark::State& state, bool cold) {
  if (!NeedsDisplay(state)) return;
  const fs::path dir = Folder(cold ? "cold" : "warm");
  // A warm start finds what an earlier start left.
  if (!cold) ToFirstFrame(GameArgs(dir), Env(dir));
  double game = 0, minimal = 0;
  for (auto _ : state) {
    if (cold) {
      fs::remove_all(dir / "cache");
      for (const char* f : {"save.db", "save.db-wal", "save.db-shm", "save.db.bak"}) fs::remove(dir / f);
    }
    std::string output;
    const std::optional<double> g = ToFirstFrame(GameArgs(dir), Env(dir), &output);
    const std::optional<double> f = ToFirstFrame({FT_MINIMAL_WINDOW_PATH, "first"}, Env(dir));
    if (!g || !f) {
      state.SkipWithError(("no first frame: " + output.substr(0, 2000)).c_str());
      return;
    }
    state.SetIterationTime(*g);
    game += *g;
    minimal += *f;
  }
  state.counters["minimal_ms"] = minimal / double(state.iterations()) * 1000.0;
  state.counters["ratio_to_minimal"] = game / minimal;
}

void BM_WindowStartWarm(benchmark::State& state) {
  StartAgainstTheFloor(state, false);
}
BENCHMARK(BM_WindowStartWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);

void BM_WindowStartCold(benchmark::State& state) {
  StartAgainstTheFloor(state, true);
}
BENCHMARK(BM_WindowStartCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);

// A field of the process's memory status (VmHWM: its peak resident memory so far, VmRSS:
// what is resident now), in MiB.
double StatusMiB(pid_t pid, const std::string& field) {
  std::ifstream in(fmt::format("/proc/{}/status", pid));
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + field.size()) / 1024.0;
  return -1;
}
double PeakMiB(pid_t pid) {
  return StatusMiB(pid, "VmHWM:");
}
double NowMiB(pid_t pid) {
  return StatusMiB(pid, "VmRSS:");
}

std::string Run(const std::string& cmd) {
  std::string text;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    ::pclose(p);
  }
  return text;
}

// A click through the X server at a canvas point (y up, 0,0 in the middle) of the game's
// window, which shows the 1280x720 canvas whole.
bool ClickCanvas(engine::Vec2 at) {
  std::istringstream ids(Run("xdotool search --onlyvisible --name '^Factory Town$' 2>/dev/null"));
  std::string id;
  if (!(ids >> id)) return false;
  Run(fmt::format("xdotool mousemove --window {} {} {} sleep 0.15 click 1 sleep 0.15", id, int(640 + at.x),
                  int(360 - at.y)));
  return true;
}

// Where the object at `path` lies on the canvas after `script`, in the same game headless.
std::optional<engine::Vec2> Middle(const std::string& save, const std::string& script, const std::string& path) {
  GameSession::Config c;
  c.headless = true;
  c.saveFile = save;
  GameSession session(std::move(c));
  std::istringstream in(script);
  std::ostringstream out, err;
  if (session.RunScript(in, out, err) != 0) return std::nullopt;
  engine::GameObject* obj = session.engine().scene().FindPath(path);
  if (!obj) return std::nullopt;
  const engine::Rect r = engine::WorldRect(*obj);
  return engine::Vec2{(r.xMin + r.xMax) / 2, (r.yMin + r.yMax) / 2};
}

// The game's peak memory, all 103 sites producing: on the town, then with the first site's
// production panel open. One start an iteration (its time is not what is measured).
void BM_WindowPeakMemory(benchmark::State& state) {
  if (!NeedsDisplay(state)) return;
  engine::Log::SetQuiet(true);
  const fs::path dir = Folder("memory");
  const std::string twinSave = (dir / "twin.db").string();
  WriteProducingSave(twinSave);
  const auto start = Middle(twinSave, "frames 3", "title/StartClick");
  const auto site = Middle(twinSave, "frames 30\ntap StartClick\nframes 2", "Factory1_1");
  if (!start || !site) {
    state.SkipWithError("the title's button or the first site is not in the scene");
    return;
  }
  // The game's own clock endpoint answers, so the town plays on instead of asking for the
  // network.
  Child clockd({FT_CLOCKD_PATH, "--port", "0"}, {});
  if (!clockd.Until("listening on ") || !clockd.Until("\n")) {
    state.SkipWithError(("no clockd: " + clockd.output()).c_str());
    return;
  }
  const std::string& said = clockd.output();
  const auto at = said.find("listening on ") + 13;
  std::vector<std::string> args = GameArgs(dir);
  args.insert(args.end(), {"--clock-url", said.substr(at, said.find('\n', at) - at) + "/"});
  double town = 0, panel = 0, townNow = 0, panelNow = 0;
  for (auto _ : state) {
    for (const char* f : {"save.db", "save.db-wal", "save.db-shm", "save.db.bak"}) fs::remove(dir / f);
    WriteProducingSave((dir / "save.db").string());
    Child game(args, Env(dir));
    if (!game.Until(kFirstFrame)) {
      state.SkipWithError(("no first frame: " + game.output().substr(0, 2000)).c_str());
      return;
    }
    game.Drain(std::chrono::seconds(1));
    ClickCanvas(*start);
    game.Drain(std::chrono::seconds(2));
    town += PeakMiB(game.pid());
    if (std::getenv("FT_BENCH_SHOTS")) Run("import -window root " + (dir / "town.png").string());
    townNow += NowMiB(game.pid());
    ClickCanvas(*site);
    game.Drain(std::chrono::seconds(2));
    panel += PeakMiB(game.pid());
    if (std::getenv("FT_BENCH_SHOTS")) Run("import -window root " + (dir / "panel.png").string());
    panelNow += NowMiB(game.pid());
  }
  state.counters["town_MiB"] = town / double(state.iterations());
  state.counters["panel_MiB"] = panel / double(state.iterations());
  state.counters["town_now_MiB"] = townNow / double(state.iterations());
  state.counters["panel_now_MiB"] = panelNow / double(state.iterations());
}
BENCHMARK(BM_WindowPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
