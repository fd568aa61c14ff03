// The real game binary against what a player's machine can throw at it: a second game on
// the same save, files that are not what the command line says, a umask of 000, a disk with
// no room at start and at quit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/engine/SaveTestUtil.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct GameResult {
  int status = -1;
  std::string out, err;
};

class GameBinaryTest : public ::testing::Test {
 protected:
  // Runs the game headless with `args` after `prefix` (shell words such as "umask 000;"),
  // its settings and default data folders inside the test's folder. With `noRoom` every
  // write to a file fails (a file size limit of 0), as on a full disk: the output then
  // comes through a pipe, stderr merged into `err`.
  GameResult Game(const std::string& args, const std::string& script, const std::string& prefix = "",
                  bool noRoom = false) {
    std::ofstream(dir_.File("script.txt")) << script;
    std::string cmd = fmt("cd '{}' && {} exec env XDG_DATA_HOME='{}' XDG_CONFIG_HOME='{}' '{}' --headless --seed 1 {}",
                          dir_.path(), prefix, dir_.File("data"), dir_.File("config"), FT_GAME_PATH, args);
    GameResult r;
    if (!noRoom) {
      int raw = std::system((cmd + " >out.txt 2>err.txt").c_str());
      r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      r.out = Slurp(dir_.File("out.txt"));
      r.err = Slurp(dir_.File("err.txt"));
      return r;
    }
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    if (child == 0) {
      ::dup2(pipeFds[1], 1);
      ::dup2(pipeFds[1], 2);
      ::close(pipeFds[0]);
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit none{0, RLIM_INFINITY};
      ::getrlimit(RLIMIT_FSIZE, &none);
      none.rlim_cur = 0;
      ::setrlimit(RLIMIT_FSIZE, &none);
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int raw = 0;
    ::waitpid(child, &raw, 0);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = r.err;
    return r;
  }
  // Game() for a run that might never end: killed after `seconds`, with `timedOut` set.
  struct BoundedResult : GameResult {
    bool timedOut = false;
  };
  BoundedResult GameWithin(double seconds, const std::string& args, const std::string& prefix = "") {
    std::string cmd =
        fmt("cd '{}' && {} exec env XDG_DATA_HOME='{}' XDG_CONFIG_HOME='{}' '{}' --seed 1 </dev/null {} "
            ">out.txt 2>err.txt",
            dir_.path(), prefix, dir_.File("data"), dir_.File("config"), FT_GAME_PATH, args);
    BoundedResult r;
    pid_t child = ::fork();
    if (child == 0) {
      ::setpgid(0, 0);
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int raw = 0;
    while (::waitpid(child, &raw, WNOHANG) != child) {
      if (std::chrono::steady_clock::now() > deadline) {
        r.timedOut = true;
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
        ::waitpid(child, &raw, 0);
        break;
      }
      usleep(10000);
    }
    r.status = !r.timedOut && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(dir_.File("out.txt"));
    r.err = Slurp(dir_.File("err.txt"));
    return r;
  }
  template <class... A>
  static std::string fmt(const char* pattern, A&&... a) {
    std::string out = pattern;
    (Replace(out, a), ...);
    return out;
  }
  static void Replace(std::string& s, const std::string& value) { s.replace(s.find("{}"), 2, value); }

  TempDir dir_;
  std::string save_ = dir_.File("save.db");
};

TEST_F(GameBinaryTest, ASecondGameOnTheSameSaveSaysItIsInUseAndExitsWithTwo) {
  // The first game waits on its script, holding the save.
  std::string first =
      fmt("cd '{}' && ( { sleep 2; echo quit; } | '{}' --headless --save save.db --script - "
          ">first.out 2>first.err; echo $? >first.done ) &",
          dir_.path(), FT_GAME_PATH);
  ASSERT_EQ(std::system(first.c_str()), 0);
  for (int i = 0; i < 250 && !fs::exists(save_); ++i) usleep(20000);
  usleep(300000);
  GameResult second = Game("--save save.db --script script.txt", "frames 10\nquit\n");
  EXPECT_EQ(second.status, 2);
  EXPECT_NE(second.err.find("in use by another game"), std::string::npos) << second.err;
  EXPECT_TRUE(second.out.empty());
  // Once the first game is gone the save opens again.
  for (int i = 0; i < 500 && !fs::exists(dir_.File("first.done")); ++i) usleep(20000);
  EXPECT_EQ(Slurp(dir_.File("first.done")), "0\n") << Slurp(dir_.File("first.err"));
  GameResult later = Game("--save save.db --script script.txt", "frames 2\nquit\n");
  EXPECT_EQ(later.status, 0) << later.err;
}

TEST_F(GameBinaryTest, FilesThatAreNotWhatTheCommandLineSaysAreRefused) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> make;
    const char* args;
    const char* error;
  };
  const Case cases[] = {
      {"a text file as the save",
       [](const TempDir& d) { std::ofstream(d.File("notes.txt")) << "my notes, not a save\n"; },
       "--save notes.txt --script script.txt", "is not a save database"},
      {"a folder as the save", [](const TempDir& d) { fs::create_directory(d.File("folder")); },
       "--save folder --script script.txt", "is a folder"},
      {"a folder as the settings", [](const TempDir& d) { fs::create_directory(d.File("folder")); },
       "--save save.db --settings folder --script script.txt", "it is a folder"},
      {"a folder as the script", [](const TempDir& d) { fs::create_directory(d.File("folder")); },
       "--save save.db --script folder", "it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(dir_);
    GameResult r = Game(c.args, "frames 2\nquit\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err.substr(0, 800);
  }
  EXPECT_EQ(Slurp(dir_.File("notes.txt")), "my notes, not a save\n") << "left as it was";
  EXPECT_TRUE(fs::is_empty(dir_.path() + "/folder"));
  // An empty file is a save not yet written.
  std::ofstream(dir_.File("empty.db")).close();
  GameResult empty = Game("--save empty.db --script script.txt", "frames 2\nquit\n");
  EXPECT_EQ(empty.status, 0) << empty.err;
}

TEST_F(GameBinaryTest, TheLogAndTheSaveArePrivateUnderAnyUmask) {
  GameResult r = Game("--save save.db --script script.txt", "frames 30\nquit\n", "umask 000;");
  ASSERT_EQ(r.status, 0) << r.err.substr(0, 800);
  const std::string log = dir_.File("factorytown.log");
  ASSERT_TRUE(fs::exists(log)) << "the log lies beside the save";
  EXPECT_EQ(Mode(log), 0600);
  EXPECT_EQ(Mode(save_), 0600);
  // Left open to everyone by something else: tightened at the next start.
  ::chmod(log.c_str(), 0644);
  ::chmod(save_.c_str(), 0644);
  r = Game("--save save.db --script script.txt", "frames 30\nquit\n", "umask 000;");
  ASSERT_EQ(r.status, 0) << r.err.substr(0, 800);
  EXPECT_EQ(Mode(log), 0600);
  for (const char* suffix : {"", ".bak"}) EXPECT_EQ(Mode(save_ + suffix), 0600) << suffix;
  EXPECT_FALSE(fs::exists(save_ + ".lock")) << "the save itself is locked";
}

TEST_F(GameBinaryTest, ADiskWithNoRoomPlaysOnTheReadSaveAndSaysSoAtStartAndAtQuit) {
  GameResult r = Game("--save save.db --script script.txt", "frames 30\nquit\n");
  ASSERT_EQ(r.status, 0) << r.err.substr(0, 800);
  Observer(save_).Exec("UPDATE prefs SET ivalue = 4242 WHERE key = 'money'");
  r = Game("--save save.db --script script.txt",
           "frames 30\nsave\ntap StartClick\nframes 1\ntap Factory1_1\nframes 1\ntap MainCanvas/factory/0/7\nframes "
           "30\nquit\n",
           "", true);
  EXPECT_NE(r.err.find("progress is not kept until space returns"), std::string::npos) << r.err.substr(0, 800);
  EXPECT_EQ(r.err.find("cannot be opened"), std::string::npos) << r.err.substr(0, 800);
  EXPECT_NE(r.out.find("\"money\":4242"), std::string::npos) << r.out.substr(0, 800);
  EXPECT_NE(r.status, 0) << "the progress was not saved";
  EXPECT_NE(r.err.find("could not be saved"), std::string::npos) << r.err.substr(0, 800);
  EXPECT_EQ(Observer(save_).Text("PRAGMA quick_check"), "ok");
}

}  // namespace

namespace {

// A save with a grid of a million cells once kept every start busy for ever, deaf to
// SIGTERM. Now the grid is damage of that value, and SIGTERM ends a start at once, as it
// ends a run waiting for its next script line.
TEST_F(GameBinaryTest, AnyStartEndsWithinASecondOfSigterm) {
  GameResult r = Game("--save save.db --script script.txt", "frames 30\nquit\n");
  ASSERT_EQ(r.status, 0) << r.err;
  Observer(save_).Exec("UPDATE prefs SET ivalue = 1000 WHERE key IN ('xrow', 'yrow')");
  for (int delayMs : {0, 20, 60, 150}) {
    SCOPED_TRACE(delayMs);
    const std::string cmd = fmt("cd '{}' && exec '{}' --headless --save save.db --script - <fifo >/dev/null 2>term.err",
                                dir_.path(), FT_GAME_PATH);
    fs::remove(dir_.File("fifo"));
    ASSERT_EQ(::mkfifo(dir_.File("fifo").c_str(), 0600), 0);
    pid_t child = ::fork();
    if (child == 0) {
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The script stays open and empty: the game waits for commands once started.
    int writer = ::open(dir_.File("fifo").c_str(), O_WRONLY);
    usleep(delayMs * 1000);
    ::kill(child, SIGTERM);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
      ended = ::waitpid(child, &status, WNOHANG) == child;
      if (!ended) usleep(10000);
    }
    EXPECT_TRUE(ended) << "still running a second after SIGTERM";
    if (!ended) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
    }
    ::close(writer);
    EXPECT_EQ(Observer(save_).Text("PRAGMA quick_check"), "ok");
  }
  r = Game("--save save.db --script script.txt", "frames 2\nsave\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 800);
  EXPECT_NE(r.out.find("\"xrow\":5"), std::string::npos) << "the damaged grid was replaced";
}

}  // namespace

namespace {

// A FIFO without a writer once held the start for ever, /dev/zero as the settings ran out
// of memory and as the script read gigabytes: what is not a regular file is refused before
// it is opened for good, with the file and what it is named.
TEST_F(GameBinaryTest, AFifoOrADeviceAsAnyFileArgumentIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(dir_.File("fifo").c_str(), 0600), 0);
  fs::create_directories(dir_.File("config/factory-town"));
  fs::create_directory(dir_.File("folder"));
  std::ofstream(dir_.File("script.txt")) << "frames 2\nquit\n";
  struct Case {
    const char* args;
    const char* error;
  };
  const Case cases[] = {
      {"--headless --save fifo --script script.txt", "--save fifo is a FIFO"},
      {"--headless --save /dev/zero --script script.txt", "--save /dev/zero is a character device"},
      {"--headless --save save.db --settings fifo --script script.txt",
       "fifo: cannot read the settings file: it is a FIFO"},
      {"--headless --save save.db --settings /dev/zero --script script.txt",
       "/dev/zero: cannot read the settings file: it is a character device"},
      {"--headless --save save.db --settings /dev/urandom --script script.txt",
       "/dev/urandom: cannot read the settings file: it is a character device"},
      {"--headless --save save.db --script fifo", "cannot read script fifo: it is a FIFO"},
      {"--headless --save save.db --script /dev/zero", "cannot read script /dev/zero: it is a character device"},
      {"--headless --save save.db --script /dev/urandom", "cannot read script /dev/urandom: it is a character device"},
      // Standard input is whatever it is; a read of it that fails is an error, not the end.
      {"--headless --save save.db --script - <folder",
       "error: cannot read script standard input after line 0: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    BoundedResult r = GameWithin(30, c.args);
    EXPECT_FALSE(r.timedOut) << "still running after 30 s";
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err.substr(0, 800);
  }
  EXPECT_FALSE(fs::exists(dir_.File("fifo.lock"))) << "no save store was made for the FIFO";

  // The default settings file and the window's file, when something else lies in their place.
  const std::string settings = dir_.File("config/factory-town/settings.toml");
  ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
  BoundedResult r = GameWithin(30, "--headless --save save.db --script script.txt");
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(settings + ": cannot read the settings file: it is a FIFO"), std::string::npos) << r.err;
  fs::remove(settings);
  fs::create_directories(dir_.File("data/factory-town"));
  const std::string defaultSave = dir_.File("data/factory-town/save.db");
  ASSERT_EQ(::mkfifo(defaultSave.c_str(), 0600), 0);
  r = GameWithin(30, "--headless --script script.txt");
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot open the save " + defaultSave + ": it is a FIFO"), std::string::npos) << r.err;
  const std::string window = dir_.File("config/factory-town/window.ini");
  ASSERT_EQ(::mkfifo(window.c_str(), 0600), 0);
  r = GameWithin(30, "--save save.db");
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot read the window file " + window + ": it is a FIFO"), std::string::npos) << r.err;
}

// The store commits on an interval inside frames; a driver that waits for its next line
// commits first, so a kill while it waits loses nothing.
TEST_F(GameBinaryTest, AChangeIsCommittedBeforeTheDriverWaitsForItsNextLine) {
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  const std::string cmd =
      fmt("cd '{}' && exec env XDG_DATA_HOME='{}' XDG_CONFIG_HOME='{}' '{}' --headless --seed 1 "
          "--save save.db --script - 2>wait.err",
          dir_.path(), dir_.File("data"), dir_.File("config"), FT_GAME_PATH);
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[1]);
    ::close(out[0]);
    ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // Building the first site moves the tutorial on; three frames later the driver waits.
  const std::string script =
      "frames 30\ntap StartClick\nframes 1\ntap Factory1_1\nframes 1\ntap MainCanvas/factory/0/7\nframes 3\nsave\n";
  ASSERT_EQ(::write(in[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
  std::string printed;
  char buf[4096];
  for (ssize_t n; printed.find('\n') == std::string::npos && (n = ::read(out[0], buf, sizeof buf)) > 0;)
    printed.append(buf, static_cast<std::size_t>(n));
  ASSERT_NE(printed.find('\n'), std::string::npos) << Slurp(dir_.File("wait.err"));
  const long long tutorial = nlohmann::json::parse(printed.substr(0, printed.find('\n')))["tutorialCount"];
  ASSERT_GT(tutorial, 0) << "the script changed a key";

  // Waiting on its input, the game has committed the change: wait for it, then kill.
  auto stored = [&] { return Observer(save_).Int("SELECT ivalue FROM prefs WHERE key = 'tutorialCount'"); };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (stored() != tutorial && std::chrono::steady_clock::now() < deadline) usleep(20000);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(in[1]);
  ::close(out[0]);
  EXPECT_EQ(stored(), tutorial) << "the change made before the wait was lost";
}

}  // namespace
