// The real game and its save against what else on the machine touches the file: the sqlite3
// shell reading it during play, a second game on another name of it or beside a lock path
// that was deleted or planted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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

// The game headless on `save` (relative to `dir`), its script fed line by line through a
// pipe, its output read back as it comes; stderr goes to `dir`/game.err.
class LiveGame {
 public:
  LiveGame(const TempDir& dir, const std::string& save) : dir_(dir) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      int err = ::open(dir.File("game.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(err, 2);
      ::close(in[1]);
      ::close(out[0]);
      if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
      ::setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
      ::execl(FT_GAME_PATH, FT_GAME_PATH, "--headless", "--seed", "1", "--save", save.c_str(), "--script", "-",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~LiveGame() {
    if (to_ >= 0) ::close(to_);
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (from_ >= 0) ::close(from_);
  }
  LiveGame(const LiveGame&) = delete;
  LiveGame& operator=(const LiveGame&) = delete;

  pid_t pid() const { return pid_; }
  void Send(const std::string& lines) {
    ASSERT_EQ(::write(to_, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  }
  // The next line the game prints; empty when none comes within a generous deadline.
  std::string Line() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{from_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
      char chunk[65536];
      ssize_t n = ::read(from_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // Sends `quit` and waits for the exit status.
  int Quit() {
    Send("quit\n");
    ::close(to_);
    to_ = -1;
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
    exited_ = true;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  void Kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    exited_ = true;
  }
  std::string err() const { return Slurp(dir_.File("game.err")); }

 private:
  const TempDir& dir_;
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  bool exited_ = false;
  std::string buffer_;
};

// The save's -wal or -shm that the game holds open after they were deleted under it.
std::string DeletedCompanions(pid_t pid, const std::string& save) {
  std::string out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::string target = fs::read_symlink(entry.path(), ec).string();
    if (!ec && target.rfind(save + "-", 0) == 0 && target.find("(deleted)") != std::string::npos) out += target + "\n";
  }
  return out;
}

// Runs the sqlite3 shell in `dir` on `file` with `command`: another program on the machine.
int Shell(const TempDir& dir, const std::string& file, const std::string& command) {
  std::string cmd = "cd '" + dir.path() + "' && sqlite3 '" + file + "' \"" + command + "\" >/dev/null 2>&1";
  int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// What the game said it stores under `key`, as the file holds it (a number or a text).
std::string Stored(const nlohmann::json& save, const std::string& key) {
  const auto& v = save.at(key);
  return v.is_string() ? v.get<std::string>() : v.dump();
}

TEST(SaveLockBinaryTest, AnotherProgramReadingTheSaveDuringPlayLosesNothingAtAKill) {
  ASSERT_EQ(std::system("command -v sqlite3 >/dev/null"), 0) << "the sqlite3 shell is needed";
  TempDir dir;
  const std::string save = dir.File("save.db");
  LiveGame game(dir, "save.db");
  game.Send("clock set 2026 3 1 10 0 0\nframes 30\nsave\n");
  ASSERT_FALSE(game.Line().empty()) << game.err();
  // Each read comes between two steps of play; after the last one the game is killed.
  const char* reads[] = {"SELECT count(*) FROM prefs", "PRAGMA journal_mode", ".backup copy.db"};
  const char* plays[] = {"tap StartClick\nframes 20\n", "tap Factory1_1\nframes 20\n", "tap factory/0/7\nframes 20\n"};
  nlohmann::json last;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(reads[i]);
    EXPECT_EQ(Shell(dir, "save.db", reads[i]), 0);
    // What the game stores now, and a quarter second and more of play after it.
    game.Send(std::string(plays[i]) + "save\nseconds 0.5\nsave\n");
    std::string line = game.Line();
    ASSERT_FALSE(line.empty()) << game.err();
    last = nlohmann::json::parse(line);
    ASSERT_FALSE(game.Line().empty()) << game.err();
    EXPECT_EQ(DeletedCompanions(game.pid(), save), "");
    EXPECT_TRUE(fs::exists(save + "-wal")) << "the -wal was deleted under the game";
  }
  game.Kill();
  ASSERT_EQ(Stored(last, "tutorialCount"), "2") << "the play reached the queued job";
  Observer file(save);
  for (const char* key : {"tutorialCount", "count", "work", "times"}) {
    SCOPED_TRACE(key);
    auto stored = file.Text(std::string("SELECT coalesce(svalue, ivalue) FROM prefs WHERE key = '") + key + "'");
    EXPECT_EQ(stored.value_or("(none)"), Stored(last, key));
  }
  EXPECT_EQ(file.Text("PRAGMA integrity_check"), "ok");
}

// A second game on the same save is refused, by whatever name it reaches the file and
// whatever lies at the old lock file's path.
TEST(SaveLockBinaryTest, ASecondGameOnTheSameSaveIsRefusedWhateverLiesBesideIt) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> before;  // before the first game starts
    std::function<void(const TempDir&)> during;  // once the first game plays
    const char* secondSave;
  };
  const Case cases[] = {
      {"a hard link of the save", nullptr,
       [](const TempDir& d) { fs::create_hard_link(d.File("save.db"), d.File("linked.db")); }, "linked.db"},
      {"the lock file deleted", nullptr, [](const TempDir& d) { fs::remove(d.File("save.db.lock")); }, "save.db"},
      {"a symlink planted at the lock path",
       [](const TempDir& d) { fs::create_symlink(d.File("nowhere"), d.File("save.db.lock")); }, nullptr, "save.db"},
      {"a folder planted at the lock path", [](const TempDir& d) { fs::create_directory(d.File("save.db.lock")); },
       nullptr, "save.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.before) c.before(dir);
    LiveGame first(dir, "save.db");
    first.Send("frames 5\nsave\n");
    ASSERT_FALSE(first.Line().empty()) << first.err();
    if (c.during) c.during(dir);
    std::ofstream(dir.File("second.txt")) << "frames 5\nquit\n";
    std::string cmd = "cd '" + dir.path() +
                      "' && XDG_DATA_HOME=data XDG_CONFIG_HOME=config '" FT_GAME_PATH "' --headless --seed 1 --save " +
                      c.secondSave + " --script second.txt >second.out 2>second.err";
    int raw = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_NE(Slurp(dir.File("second.err")).find("in use by another game"), std::string::npos)
        << Slurp(dir.File("second.err")).substr(0, 800);
    EXPECT_EQ(first.Quit(), 0) << first.err().substr(0, 800);
  }
}

}  // namespace
