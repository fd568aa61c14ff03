#pragma once
// Helpers for the tests that play the real game in a real window on a virtual X display:
// processes with their own logs, X screenshots, real clicks with xdotool, and a headless
// twin of the game's scene that says where an object lies on the screen; the launch of a
// child run on a display of its own, and the child's fixture that plays window and twin
// side by side.
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/GameSession.h"
#include "frontend/HitTest.h"
#include "frontend/Screenshot.h"
#include "tests/frontend/FrontendTestUtil.h"

extern char** environ;

namespace xvfb {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline bool Have(const char* tool) {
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
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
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

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a short command and returns its standard output.
inline std::string Output(const std::string& cmd) {
  std::string text;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    pclose(p);
  }
  return text;
}

// Polls `ready` until it holds or the time is up (a slow sanitizer build needs the room).
inline bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit = 30s) {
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

inline Geometry WindowGeometry(const std::string& id) {
  std::map<std::string, int> v;
  std::istringstream in(Output("xdotool getwindowgeometry --shell " + id));
  for (std::string line; std::getline(in, line);)
    if (auto eq = line.find('='); eq != std::string::npos) v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  Geometry g{v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]};
  // Under a window manager that frames the window, xdotool counts the frame's offset
  // twice; xwininfo gives the window's own place on the screen.
  std::istringstream info(Output("xwininfo -id " + id + " 2>/dev/null"));
  for (std::string line; std::getline(info, line);) {
    if (auto at = line.find("Absolute upper-left X:"); at != std::string::npos) g.x = std::atoi(line.c_str() + at + 22);
    if (auto at = line.find("Absolute upper-left Y:"); at != std::string::npos) g.y = std::atoi(line.c_str() + at + 22);
  }
  return g;
}

// The window's own place and size on the screen, all four as the X server has them.
inline Geometry ScreenGeometry(const std::string& id) {
  std::map<std::string, int> v;
  std::istringstream in(Output("xwininfo -id " + id + " 2>/dev/null"));
  for (std::string line; std::getline(in, line);)
    if (auto colon = line.rfind(':'); colon != std::string::npos) {
      std::string key = line.substr(0, colon);
      key.erase(0, key.find_first_not_of(' '));
      v[key] = std::atoi(line.c_str() + colon + 1);
    }
  return {v["Absolute upper-left X"], v["Absolute upper-left Y"], v["Width"], v["Height"]};
}

inline Picture ScreenShot(const std::string& path) {
  Output("import -window root " + path + " 2>/dev/null");
  return LoadPicture(path);
}

// A real click through the X server at a canvas point of the window.
inline void Click(const Geometry& g, engine::Vec2 at) {
  Output("xdotool mousemove " + std::to_string(g.ScreenX(at.x)) + " " + std::to_string(g.ScreenY(at.y)) +
         " sleep 0.15 click 1 sleep 0.15");
}

// Expectations on the screen, in canvas units (y up).
struct Region {
  float cx0, cy0, cx1, cy1;  // canvas corners, y up
  int Count(const Picture& p, const Geometry& g, int r, int gr, int b, int tol) const {
    return p.Count(g.ScreenX(cx0), g.ScreenY(cy1), g.ScreenX(cx1), g.ScreenY(cy0), r, gr, b, tol);
  }
  int Area(const Geometry& g) const { return (g.ScreenX(cx1) - g.ScreenX(cx0)) * (g.ScreenY(cy0) - g.ScreenY(cy1)); }
};

inline Region RegionOf(const engine::Rect& r) {
  return {r.xMin, r.yMin, r.xMax, r.yMax};
}

// Visits the pixels of a region in two pictures, each seen through its own geometry.
template <class F>
void EachPixelPair(const Picture& a, const Geometry& ga, const Picture& b, const Geometry& gb, const Region& r, F&& f) {
  const int w = ga.ScreenX(r.cx1) - ga.ScreenX(r.cx0), h = ga.ScreenY(r.cy0) - ga.ScreenY(r.cy1);
  const float k = gb.Scale() / ga.Scale();
  for (int dy = 0; dy < h; ++dy)
    for (int dx = 0; dx < w; ++dx) {
      const int ax = ga.ScreenX(r.cx0) + dx, ay = ga.ScreenY(r.cy1) + dy;
      const int bx = gb.ScreenX(r.cx0) + int(float(dx) * k), by = gb.ScreenY(r.cy1) + int(float(dy) * k);
      if (ax < 0 || ay < 0 || ax >= a.w || ay >= a.h || bx < 0 || by < 0 || bx >= b.w || by >= b.h) continue;
      f(a.At(ax, ay), b.At(bx, by));
    }
}

// Pixels of the region that differ clearly (a glyph changed, a bar moved).
inline int Changed(const Picture& a, const Geometry& ga, const Picture& b, const Geometry& gb, const Region& r) {
  int n = 0;
  EachPixelPair(a, ga, b, gb, r, [&](const std::uint8_t* p, const std::uint8_t* q) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(int(p[c]) - int(q[c]));
    n += d > 90;
  });
  return n;
}

// The game's clock endpoint and the game in a window, with their folders in `dir`.
struct WindowGame {
  std::string dir;
  std::unique_ptr<Process> clockd, game;
  std::string url, id, log;
  Geometry g;
  // More environment for the game (a PATH with a stand-in opener, say).
  std::vector<std::string> env;

  // Starts clockd, once: `url` is its address from then on. False, with a reason in `log`,
  // when it does not listen.
  bool StartClock() {
    if (clockd) return true;
    clockd = std::make_unique<Process>(std::vector<std::string>{FT_CLOCKD_PATH, "--port", "0"}, dir + "/clockd.log");
    if (WaitFor([&] {
          const std::string text = ReadFile(dir + "/clockd.log");
          const auto at = text.find("listening on ");
          if (at == std::string::npos || text.find('\n', at) == std::string::npos) return false;
          url = text.substr(at + 13, text.find('\n', at) - at - 13);
          return true;
        }))
      return true;
    log = "no clockd: " + ReadFile(dir + "/clockd.log");
    return false;
  }
  // Starts clockd (once) and the game on `save`; false, with a reason in `log`, when the
  // window does not come.
  bool Start(const std::string& save, const std::string& name) { return Start(save, name, {}, true); }
  // The same with extra environment variables; without `sized` the window opens as the
  // game remembers it (or at the settings' size).
  bool Start(const std::string& save, const std::string& name, const std::vector<std::string>& extraEnv, bool sized) {
    if (!StartClock()) return false;
    // The game's own folders stay in the test's directory. X11's own leaks are not ours:
    // leak checks are off for the game alone.
    log = dir + "/" + name + ".log";
    std::vector<std::string> args{FT_GAME_PATH,  "--save",  save,     "--settings", dir + "/settings.toml",
                                  "--clock-url", url + "/", "--seed", "1"};
    if (sized) args.insert(args.end(), {"--width", "1280", "--height", "720", "--windowed"});
    std::vector<std::string> gameEnv{"XDG_DATA_HOME=" + dir, "XDG_CONFIG_HOME=" + dir, "XDG_STATE_HOME=" + dir,
                                     "XDG_CACHE_HOME=" + dir, "ASAN_OPTIONS=detect_leaks=0"};
    gameEnv.insert(gameEnv.end(), env.begin(), env.end());
    gameEnv.insert(gameEnv.end(), extraEnv.begin(), extraEnv.end());
    game = std::make_unique<Process>(args, log, gameEnv);
    id.clear();
    if (!WaitFor([&] {
          std::istringstream in(Output("xdotool search --onlyvisible --name '^Factory Town$' 2>/dev/null"));
          return static_cast<bool>(in >> id);
        })) {
      log = "no game window; " + ReadFile(log);
      return false;
    }
    // On a busy machine the window can be found before it has its size.
    const bool hasSize = WaitFor(
        [&] {
          g = WindowGeometry(id);
          return g.w >= 640 && g.h >= 360;
        },
        10s);
    if (!hasSize) {
      log = "the game window stayed " + std::to_string(g.w) + "x" + std::to_string(g.h) + "; " + ReadFile(log);
      return false;
    }
    // A window manager may map the window before it takes its final place.
    std::this_thread::sleep_for(300ms);
    g = WindowGeometry(id);
    return g.w >= 640 && g.h >= 360;
  }
  // Waits until the window stays put, as a window manager frames and moves it after it
  // shows: the same place and size read over half a second, then kept in `g`; false
  // when it still moves at `limit`.
  bool Settle(std::chrono::milliseconds limit = 10s) {
    Geometry last = WindowGeometry(id);
    auto since = std::chrono::steady_clock::now();
    const bool still = WaitFor(
        [&] {
          const Geometry now = WindowGeometry(id);
          if (now.x != last.x || now.y != last.y || now.w != last.w || now.h != last.h) {
            last = now;
            since = std::chrono::steady_clock::now();
          }
          return std::chrono::steady_clock::now() - since >= 500ms;
        },
        limit);
    g = last;
    return still;
  }
  // A quit signal: the game commits its save and exits; its exit status.
  int Quit() {
    kill(game->pid, SIGTERM);
    return game->Wait(30s);
  }
  Picture Shot(const std::string& name) { return ScreenShot(dir + "/" + name + ".png"); }
};

// Copies the window's part of a screenshot into FT_SCREENS_DIR (when set) as NAME.
inline void KeepShot(const WindowGame& w, const std::string& shot, const std::string& name) {
  const char* out = std::getenv("FT_SCREENS_DIR");
  if (!out || !*out) return;
  Output(fmt::format("convert {}/{}.png -crop {}x{}+{}+{} +repage {}/{}", w.dir, shot, w.g.w, w.g.h, w.g.x, w.g.y, out,
                     name));
}

// What the stored preferences in `file` hold for `key`, as text ("" when missing).
inline std::string Stored(const std::string& file, const std::string& key) {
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

inline std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string p; std::getline(in, p, sep);) parts.push_back(p);
  return parts;
}

// A copy of the save at `from`, with its write-ahead log when it has one.
inline void CopySave(const std::string& from, const std::string& to) {
  for (const char* suffix : {"", "-wal"})
    if (fs::exists(from + suffix)) fs::copy_file(from + suffix, to + suffix);
}

// The same game headless, stepped alongside the window by the same taps: it says where
// an object lies and what the window should show there, whatever the scene's look.
struct SceneTwin {
  explicit SceneTwin(const std::string& saveFile = "") : session(Make(saveFile)) {}

  engine::Engine& engine() { return session.engine(); }
  // Runs script lines; false (with the driver's errors in `err`) when one fails.
  bool Do(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    return session.RunScript(in, out, err) == 0;
  }
  // The point to click on the object at `path`: the middle of its rectangle, or failing
  // that another point of it where a pointer reaches the object (nothing above it).
  std::optional<engine::Vec2> Target(const std::string& path) {
    engine::GameObject* obj = engine().scene().FindPath(path);
    if (!obj) return std::nullopt;
    const engine::Rect r = engine::WorldRect(*obj);
    for (float fy : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f})
      for (float fx : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f}) {
        const engine::Vec2 p{r.xMin + (r.xMax - r.xMin) * fx, r.yMin + (r.yMax - r.yMin) * fy};
        if (p.x < -640 || p.x > 640 || p.y < -360 || p.y > 360) continue;
        for (engine::GameObject* o = frontend::TopMostUnder(engine().scene(), p); o; o = o->parent())
          if (o == obj) return p;
      }
    return std::nullopt;
  }
  Region Area(const std::string& path) {
    engine::GameObject* obj = engine().scene().FindPath(path);
    return obj ? RegionOf(engine::WorldRect(*obj)) : Region{0, 0, 0, 0};
  }
  // The twin's frame, drawn offscreen at the canvas size.
  Picture Render() { return Shoot(engine(), 1280, 720, "twin"); }
  static constexpr Geometry kCanvas{0, 0, 1280, 720};

  std::ostringstream err;
  GameSession session;

 private:
  static GameSession::Config Make(const std::string& saveFile) {
    GameSession::Config c;
    c.headless = true;
    c.saveFile = saveFile;
    return c;
  }
};

// The variable that hands a child run its folder: the child tests skip without it, the
// parent tests with it.
constexpr const char* kChildDir = "FT_XVFB_CHILD_DIR";

// One child run: this test binary again on a virtual X display of its own (so that runs
// side by side never share one), running the child tests of `filter` with its folder in
// kChildDir.
struct ChildRun {
  std::string filter{};              // the child tests, as a gtest filter
  std::string folder{};              // its folder's name in the build tree (the parent's pid is added)
  std::string windowManager{};       // started on the display before the child, "" for none
  std::vector<std::string> tools{};  // what the child needs besides xdotool and ImageMagick's import
  bool softwareRenderer = true;      // false: the game picks its renderer itself
};

// Runs `run` and expects it to pass, its output in `log` when given; skipped inside a child
// and where a tool is missing. A failed run keeps its folder (logs, screenshots).
inline void RunInXvfb(const ChildRun& run, std::string* log = nullptr) {
  if (std::getenv(kChildDir)) GTEST_SKIP();
  for (const char* tool : {"Xvfb", "xauth", "mcookie"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed (./setup)";
  if (!Have("xdotool") || !Have("import")) GTEST_SKIP() << "xdotool or ImageMagick's import is not installed (./setup)";
  for (const auto& tool : run.tools)
    if (!Have(tool.c_str())) GTEST_SKIP() << tool << " is not installed (./setup)";
  const std::string& wm = run.windowManager;
  if (!wm.empty() && (!Have(wm.c_str()) || !Have("xprop")))
    GTEST_SKIP() << wm << " or xprop is not installed (./setup)";
  const fs::path dir = fs::path(FT_BINARY_DIR) / (run.folder + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The child's script, in its folder; the display's script starts the window manager
  // beside it on the same display (a run whose manager did not start fails) and ends it
  // after. The software renderer on Xvfb keeps Mesa out of the picture (and of the
  // sanitizer build).
  const std::string script = (dir / "child.sh").string(), wmLog = (dir / "display.log").string();
  {
    std::ofstream s(script);
    s << "export " << kChildDir << "='" << dir.string() << "' SDL_AUDIODRIVER=dummy\n";
    if (run.softwareRenderer) s << "export SDL_RENDER_DRIVER=software\n";
    s << "exec '/proc/" << ::getpid() << "/exe' '--gtest_filter=" << run.filter << "'\n";
  }
  const std::string cmd = "'" FT_SOURCE_DIR "/tests/support/own-display.sh' -s 1280x800x24 -l '" + wmLog + "'" +
                          (wm.empty() ? "" : " -w '" + wm + "'") + " sh '" + script + "' >'" +
                          (dir / "child.log").string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  std::string text = ReadFile((dir / "child.log").string());
  if (status != 0) text += "\n--- display:\n" + ReadFile(wmLog);
  if (log) *log = text;
  EXPECT_EQ(status, 0) << text << "\nfiles in " << dir;
  if (status == 0 && !::testing::Test::HasFailure()) fs::remove_all(dir);
}

// The child side of a window test: the game in its window (`w`), its headless twin
// (`twin`) and the comparisons of the two. Skipped outside a child run.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dir = std::getenv(kChildDir);
    if (!dir) GTEST_SKIP() << "runs only inside the Xvfb tests of its file";
    w.dir = dir;
  }
  // The game on `save` in its window (its log `name`), and its twin on `twinSave` ("" for
  // a fresh one) stepped `frames` frames.
  void Launch(const std::string& save, const std::string& name, const std::string& twinSave, int frames) {
    ASSERT_TRUE(w.Start(save, name)) << w.log;
    twin = std::make_unique<SceneTwin>(twinSave);
    ASSERT_TRUE(twin->Do("frames " + std::to_string(frames))) << twin->err.str();
  }
  // Clicks the object at `path` in the window and taps it in the twin.
  void ClickOn(const std::string& path) {
    const auto at = twin->Target(path);
    ASSERT_TRUE(at) << path << " is not where a pointer reaches it";
    Click(w.g, *at);
    ASSERT_TRUE(twin->Do("tap " + path)) << twin->err.str();
  }
  // The share of the object's pixels at `path` that `shot` draws clearly otherwise than
  // the twin's picture `want`.
  double Away(const Picture& shot, const Picture& want, const std::string& path) {
    const Region r = twin->Area(path);
    return double(Changed(shot, w.g, want, SceneTwin::kCanvas, r)) / std::max(1, r.Area(SceneTwin::kCanvas));
  }
  // Waits until the window shows, on each of the objects at `paths`, what the twin draws
  // there: the last screenshot in `shot`, the largest share unlike in `worst`, at `what`.
  bool Shows(const std::vector<std::string>& paths, const std::string& name, std::chrono::milliseconds limit = 20s) {
    const Picture want = twin->Render();
    const bool ok = WaitFor(
        [&] {
          Relocate();
          shot = w.Shot(name);
          worst = 0;
          what.clear();
          for (const auto& p : paths) {
            const double d = Away(shot, want, p);
            if (d > worst) worst = d, what = p;
          }
          return shot.ok() && worst <= same;
        },
        limit);
    std::printf("%s: %.4f %s\n", name.c_str(), worst, what.c_str());
    return ok;
  }
  // Before each screenshot that Shows takes: where a test asks the window's place afresh.
  virtual void Relocate() {}

  // One move of a road: the click ("" for none), the twin's own waiting, the parts that
  // must then look alike, and the screenshot kept for the docs ("" for none).
  struct Move {
    std::string click, twinScript;
    std::vector<std::string> shows;
    std::string keep;
  };
  // Plays `moves` in turn, each one's parts given `limit` to look alike.
  void Play(const std::vector<Move>& moves, std::chrono::milliseconds limit) {
    int step = 0;
    for (const Move& m : moves) {
      SCOPED_TRACE(m.click.empty() ? "waiting" : m.click);
      if (!m.click.empty()) ClickOn(m.click);
      if (::testing::Test::HasFatalFailure()) return;
      if (!m.twinScript.empty()) {
        ASSERT_TRUE(twin->Do(m.twinScript)) << twin->err.str();
      }
      const std::string name = "step" + std::to_string(step++);
      ASSERT_TRUE(Shows(m.shows, name, limit)) << "after " << m.click << ": " << what << " " << worst;
      if (!m.keep.empty()) KeepShot(w, name, m.keep);
    }
  }

  WindowGame w;
  std::unique_ptr<SceneTwin> twin;
  // The window and the twin draw the same pixels but for antialiasing and the odd
  // animated spot; a changed digit of a text is more.
  double same = 0.01;
  Picture shot;
  double worst = 0;
  std::string what;
};

// A child test of a window test program, run bare or under a window manager: the parameter
// of the tests that run each child both ways. gtest prints it and names its case readably.
struct ChildCase {
  const char* test;
  bool wm;
};
inline void PrintTo(const ChildCase& c, std::ostream* os) {
  *os << c.test << (c.wm ? " under openbox" : " bare");
}
inline std::string ChildCaseName(const ::testing::TestParamInfo<ChildCase>& info) {
  return std::string(info.param.test) + (info.param.wm ? "UnderOpenbox" : "Bare");
}

}  // namespace xvfb
