// THE REAL GAME IN A REAL WINDOW: the built factorytown against a clockd of its own, on
// a virtual X display, tapped with real X input (xdotool) and checked on screenshots of
// the X screen (ImageMagick's import). The parent test re-runs this binary under
// `xvfb-run -a`; the child does the work with the display set.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/frontend/FrontendTestUtil.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kChildEnv = "FT_GAME_XVFB_DIR";

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A process started with its output in a log file and extra environment variables.
struct Process {
  pid_t pid = -1;

  Process(const std::vector<std::string>& args, const std::string& log, const std::vector<std::string>& env = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The extra variables replace inherited ones of the same name.
    std::vector<std::string> envText = env;
    for (char** e = environ; *e; ++e) {
      const std::string var = *e;
      bool replaced = false;
      for (const auto& x : env) replaced |= var.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
      if (!replaced) envText.push_back(var);
    }
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Process() { Kill(); }

  // Waits up to `limit` for the exit; the exit status, or -1 (killed, or still running).
  int Wait(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (pid > 0) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (std::chrono::steady_clock::now() > until) return -1;
      std::this_thread::sleep_for(50ms);
    }
    return -1;
  }
  bool Running() {
    int status = 0;
    return pid > 0 && waitpid(pid, &status, WNOHANG) == 0;
  }
  void Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a short command and returns its standard output.
std::string Output(const std::string& cmd) {
  std::string text;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    pclose(p);
  }
  return text;
}

// Polls `ready` until it holds or the time is up (a slow sanitizer build needs the room).
bool WaitFor(const std::function<bool()>& ready, std::chrono::seconds limit = 30s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (ready()) return true;
    std::this_thread::sleep_for(200ms);
  }
  return ready();
}

// Where a canvas point (y up, 0,0 in the middle) lands on the X screen for a window.
struct Geometry {
  int x = 0, y = 0, w = 0, h = 0;
  int ScreenX(float cx) const { return x + int((float(w) - 1280 * Scale()) / 2 + (640 + cx) * Scale()); }
  int ScreenY(float cy) const { return y + int((float(h) - 720 * Scale()) / 2 + (360 - cy) * Scale()); }
  float Scale() const { return std::min(float(w) / 1280, float(h) / 720); }
};

Geometry WindowGeometry(const std::string& id) {
  std::map<std::string, int> v;
  std::istringstream in(Output("xdotool getwindowgeometry --shell " + id));
  for (std::string line; std::getline(in, line);)
    if (auto eq = line.find('='); eq != std::string::npos) v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  return {v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]};
}

Picture ScreenShot(const std::string& path) {
  Output("import -window root " + path + " 2>/dev/null");
  return LoadPicture(path);
}

// Expectations on the screen, in canvas units of the game's layout (scene/GameScene.cpp).
struct Region {
  float cx0, cy0, cx1, cy1;  // canvas corners, y up
  int Count(const Picture& p, const Geometry& g, int r, int gr, int b, int tol) const {
    return p.Count(g.ScreenX(cx0), g.ScreenY(cy1), g.ScreenX(cx1), g.ScreenY(cy0), r, gr, b, tol);
  }
  int Area(const Geometry& g) const { return (g.ScreenX(cx1) - g.ScreenX(cx0)) * (g.ScreenY(cy0) - g.ScreenY(cy1)); }
};
const Region kTitleText{-400, 100, 400, 200};     // "Factory Town", navy
const Region kStartButton{-140, -80, 140, 0};     // the green Start button
const Region kCoinCounter{-280, 306, -100, 346};  // light pills of the top bar
const Region kCashCounter{-10, 306, 130, 346};
const Region kWarehouseCounter{-575, 306, -425, 346};
constexpr int kNavy[3] = {31, 51, 107};
constexpr int kGreen[3] = {80, 190, 90};
constexpr int kPill[3] = {225, 215, 195};

TEST(GameWindowXvfbChild, StartShowsTheTownWithItsCounters) {
  const char* dirEnv = std::getenv(kChildEnv);
  if (!dirEnv) GTEST_SKIP() << "runs only inside the Xvfb test below";
  const std::string dir = dirEnv;

  Process clockd({FT_CLOCKD_PATH, "--port", "0"}, dir + "/clockd.log");
  std::string url;
  ASSERT_TRUE(WaitFor([&] {
    const std::string log = ReadFile(dir + "/clockd.log");
    const auto at = log.find("listening on ");
    if (at == std::string::npos || log.find('\n', at) == std::string::npos) return false;
    url = log.substr(at + 13, log.find('\n', at) - at - 13);
    return true;
  })) << ReadFile(dir + "/clockd.log");

  // The game's own folders stay in the test's directory. X11's own leaks are not ours:
  // leak checks are off for the game alone.
  Process game({FT_GAME_PATH, "--save", dir + "/save.db", "--settings", dir + "/settings.toml", "--clock-url",
                url + "/", "--width", "1280", "--height", "720", "--windowed", "--seed", "1"},
               dir + "/game.log",
               {"XDG_DATA_HOME=" + dir, "XDG_CONFIG_HOME=" + dir, "XDG_STATE_HOME=" + dir, "XDG_CACHE_HOME=" + dir,
                "ASAN_OPTIONS=detect_leaks=0"});
  std::string id;
  ASSERT_TRUE(WaitFor([&] {
    std::istringstream in(Output("xdotool search --onlyvisible --name '^Factory Town$' 2>/dev/null"));
    return static_cast<bool>(in >> id);
  })) << "no game window; "
      << ReadFile(dir + "/game.log");
  const Geometry g = WindowGeometry(id);
  ASSERT_GE(g.w, 640) << "window " << id;
  ASSERT_GE(g.h, 360);

  // The title screen: its title text and the Start button are drawn.
  Picture before;
  const bool titled = WaitFor([&] {
    before = ScreenShot(dir + "/before.png");
    return before.ok() && kTitleText.Count(before, g, kNavy[0], kNavy[1], kNavy[2], 30) > kTitleText.Area(g) / 8;
  });
  ASSERT_TRUE(before.ok()) << "no screenshot";
  EXPECT_TRUE(titled) << "title text missing: " << kTitleText.Count(before, g, kNavy[0], kNavy[1], kNavy[2], 30)
                      << " navy pixels";
  EXPECT_GT(kStartButton.Count(before, g, kGreen[0], kGreen[1], kGreen[2], 40), kStartButton.Area(g) / 2);
  EXPECT_LT(kCoinCounter.Count(before, g, kPill[0], kPill[1], kPill[2], 20), kCoinCounter.Area(g) / 10)
      << "counters before the start";

  // A real click through the X server on the Start button.
  Output("xdotool mousemove " + std::to_string(g.ScreenX(0)) + " " + std::to_string(g.ScreenY(-40)) +
         " sleep 0.2 click 1");

  // The town screen: three counters in the top bar, each with its number, and no title.
  Picture after;
  const bool started = WaitFor([&] {
    after = ScreenShot(dir + "/after.png");
    return after.ok() && kCoinCounter.Count(after, g, kPill[0], kPill[1], kPill[2], 20) > kCoinCounter.Area(g) / 2;
  });
  ASSERT_TRUE(after.ok());
  EXPECT_TRUE(started) << "no counters after the click";
  for (const Region* counter : {&kCoinCounter, &kCashCounter, &kWarehouseCounter}) {
    EXPECT_GT(counter->Count(after, g, kPill[0], kPill[1], kPill[2], 20), counter->Area(g) / 2) << "pill";
    const int ink = counter->Count(after, g, 0, 0, 0, 60);
    EXPECT_GT(ink, 30) << "a counter without its number";
    EXPECT_LT(ink, counter->Area(g) / 2) << "a counter drawn dark";
  }
  EXPECT_LT(kTitleText.Count(after, g, kNavy[0], kNavy[1], kNavy[2], 30), kTitleText.Area(g) / 50) << "title left";

  // A quit signal ends the game cleanly, with its save written.
  kill(game.pid, SIGTERM);
  EXPECT_EQ(game.Wait(30s), 0) << ReadFile(dir + "/game.log");
  EXPECT_TRUE(fs::exists(dir + "/save.db"));
}

TEST(GameWindowXvfb, RealGameStartsFromARealClick) {
  if (std::getenv(kChildEnv)) GTEST_SKIP();
  if (!Have("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  if (!Have("xdotool") || !Have("import")) GTEST_SKIP() << "xdotool or ImageMagick's import is not installed (./setup)";
  const fs::path dir = fs::path(FT_BINARY_DIR) / ("game_xvfb_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The software renderer on Xvfb keeps Mesa out of the picture (and of the sanitizer build).
  const std::string cmd = std::string("env ") + kChildEnv + "=" + dir.string() +
                          " SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
                          "xvfb-run -a -s '-screen 0 1280x800x24' /proc/" +
                          std::to_string(::getpid()) + "/exe --gtest_filter=GameWindowXvfbChild.* >" +
                          (dir / "child.log").string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(status, 0) << ReadFile((dir / "child.log").string()) << "\nscreenshots in " << dir;
  if (status == 0 && !HasFailure()) fs::remove_all(dir);
}

}  // namespace
