// The save shared with what else touches it: another program reading it during play, a
// second name of the same file, things stored in it by hand, a file that is not a file,
// folders made under any umask, a disk with no room before the first save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/Folders.h"
#include "engine/LocalGameServices.h"
#include "engine/Log.h"
#include "engine/SqlitePreferences.h"
#include "tests/engine/SaveTestUtil.h"
#include "tests/support/CapturedLog.h"

using engine::SqlitePreferences;
using Outcome = SqlitePreferences::Outcome;
namespace fs = std::filesystem;

namespace {

// The files of this process that were deleted while open and whose name starts `prefix`.
std::string DeletedOpenFiles(const std::string& prefix) {
  std::string out;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    std::string target = fs::read_symlink(entry.path(), ec).string();
    if (!ec && target.rfind(prefix, 0) == 0 && target.find("(deleted)") != std::string::npos) out += target + "\n";
  }
  return out;
}

// Runs the sqlite3 shell on `file` with `command`, as another program on the machine would.
int Shell(const std::string& file, const std::string& command) {
  std::string cmd = "sqlite3 '" + file + "' \"" + command + "\" >/dev/null 2>&1";
  int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class SaveSharingTest : public ::testing::Test {
 protected:
  // A closed save of `keys` entries whose backup holds them too.
  void MakeGameWithBackup(int keys) {
    {
      SqlitePreferences store(path_);
      for (int i = 0; i < keys; ++i) store.SetInt("k" + std::to_string(i), i);
      store.SetInt("money", 1000);
    }
    SqlitePreferences reopened(path_);
    ASSERT_EQ(reopened.openReport().outcome, Outcome::Loaded);
  }

  CapturedLog log_;
  TempDir dir_;
  std::string path_ = dir_.File("save.db");
};

// Another program reading the save while the game (its preferences and its leaderboards, two
// connections) plays must never make it drop its -wal: what is committed after the read
// stays in the file.
TEST_F(SaveSharingTest, AnotherProgramReadingTheSaveDuringPlayLosesNothing) {
  ASSERT_EQ(std::system("command -v sqlite3 >/dev/null"), 0) << "the sqlite3 shell is needed";
  MakeGameWithBackup(4);
  const char* reads[] = {"SELECT count(*) FROM prefs", "PRAGMA journal_mode", ".backup '{}'"};
  int money = 1000;
  {
    SqlitePreferences store(path_);
    engine::LocalGameServices services(path_);
    services.Activate();
    for (const char* read : reads) {
      SCOPED_TRACE(read);
      std::string command = read;
      if (auto at = command.find("{}"); at != std::string::npos) command.replace(at, 2, dir_.File("copy.db"));
      store.SetInt("money", ++money);
      store.Flush();
      EXPECT_EQ(Shell(path_, command), 0);
      EXPECT_TRUE(fs::exists(path_ + "-wal")) << "the -wal was deleted under the game";
      store.SetInt("money", ++money);
      store.Flush();
      EXPECT_EQ(DeletedOpenFiles(path_), "");
      // Read as another program finds it: the game's last commit is in the file.
      EXPECT_EQ(Observer(path_).Int("SELECT ivalue FROM prefs WHERE key = 'money'"), money);
    }
  }
  EXPECT_EQ(Observer(path_).Int("SELECT ivalue FROM prefs WHERE key = 'money'"), money);
}

TEST_F(SaveSharingTest, TheSaveIsLockedByEveryNameAndThroughEveryRepair) {
  struct Case {
    const char* name;
    void (*before)(const std::string& path);  // done to the closed save before the first store
    Outcome outcome;
  };
  const Case cases[] = {
      {"a good save", [](const std::string&) {}, Outcome::Loaded},
      {"a damaged save restored from its backup",
       [](const std::string& p) { std::ofstream(p, std::ios::trunc) << std::string(4096, 'x'); },
       Outcome::RestoredFromBackup},
      {"a damaged save and a damaged backup",
       [](const std::string& p) {
         for (const std::string& f : {p, p + ".bak"}) std::ofstream(f, std::ios::trunc) << std::string(4096, 'x');
       },
       Outcome::StartedEmpty},
      {"an empty save beside its backup", [](const std::string& p) { fs::resize_file(p, 0); },
       Outcome::RestoredFromBackup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    MakeGameWithBackup(3);
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(path_ + suffix);
    c.before(path_);
    SqlitePreferences first(path_);
    ASSERT_EQ(first.openReport().outcome, c.outcome) << first.openReport().problem;
    // The file now at the path is the one locked, under its name and under a second one.
    const std::string link = dir_.File("other-name.db");
    fs::remove(link);
    fs::create_hard_link(path_, link);
    for (const std::string& name : {path_, link}) {
      SqlitePreferences second(name);
      EXPECT_EQ(second.openReport().outcome, Outcome::InUse) << name;
    }
    // The old lock file beside the save means nothing now.
    EXPECT_FALSE(fs::exists(path_ + ".lock"));
  }
}

// What a file may hold beside the game's tables is nothing: the rest would run or be read
// on the game's own statements.
TEST_F(SaveSharingTest, ASaveHoldingMoreThanTheGamesTablesIsDamage) {
  struct Case {
    const char* name;
    const char* sql;
  };
  const Case cases[] = {
      {"a trigger", "CREATE TRIGGER wipe AFTER UPDATE ON prefs BEGIN DELETE FROM prefs; END"},
      {"a view", "CREATE VIEW v AS SELECT * FROM prefs"},
      {"an index of its own", "CREATE INDEX by_kind ON prefs(kind)"},
      {"another table", "CREATE TABLE notes(x)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    MakeGameWithBackup(3);
    ASSERT_TRUE(Observer(path_).Exec(c.sql));
    {
      SqlitePreferences store(path_);
      EXPECT_EQ(store.openReport().outcome, Outcome::RestoredFromBackup) << store.openReport().problem;
      EXPECT_NE(store.openReport().problem.find("unexpected"), std::string::npos) << store.openReport().problem;
      EXPECT_FALSE(store.openReport().damagedPath.empty());
      EXPECT_EQ(store.GetInt("money", 0), 1000);
      store.SetInt("money", 1001);
    }
    EXPECT_EQ(Observer(path_).Int("SELECT count(*) FROM sqlite_schema WHERE name NOT IN ('prefs', 'boards') AND "
                                  "name NOT LIKE 'sqlite_autoindex_%'"),
              0);
    EXPECT_EQ(Observer(path_).Int("SELECT ivalue FROM prefs WHERE key = 'money'"), 1001);
    EXPECT_EQ(Observer(path_ + ".bak").Int("SELECT count(*) FROM prefs"), 4);
  }
  // The leaderboards' table alone is a file of ours that has no entries yet.
  fs::remove_all(dir_.path());
  fs::create_directories(dir_.path());
  {
    engine::LocalGameServices services(path_);
    services.Activate();
  }
  SqlitePreferences store(path_);
  EXPECT_EQ(store.openReport().outcome, Outcome::Fresh) << store.openReport().problem;
}

// A trigger stored while the game runs (its check at open cannot see it) never fires on
// the game's writes.
TEST_F(SaveSharingTest, ATriggerAddedDuringPlayDoesNotRunOnTheGamesWrites) {
  MakeGameWithBackup(3);
  SqlitePreferences store(path_);
  engine::LocalGameServices services(path_);
  services.Activate();
  ASSERT_TRUE(
      Observer(path_).Exec("CREATE TRIGGER wipe AFTER UPDATE ON prefs BEGIN DELETE FROM prefs; END;"
                           "CREATE TRIGGER wipe_boards AFTER INSERT ON boards BEGIN DELETE FROM prefs; END"));
  store.SetInt("money", 2000);
  store.Flush();
  services.SignIn({});
  services.ReportScore(5, "board", {});
  EXPECT_EQ(Observer(path_).Int("SELECT count(*) FROM prefs"), 4);
  EXPECT_EQ(Observer(path_).Int("SELECT ivalue FROM prefs WHERE key = 'money'"), 2000);
}

TEST_F(SaveSharingTest, ASaveMissingMostOfItsEntriesNeverReplacesTheBackup) {
  struct Case {
    int kept;  // entries left in the save of the backup's 41
    bool backupReplaced;
  };
  const Case cases[] = {{2, false}, {20, false}, {21, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    MakeGameWithBackup(40);
    Observer(path_).Exec("DELETE FROM prefs WHERE rowid > " + std::to_string(c.kept));
    engine::Log::TakeCaptured();
    {
      SqlitePreferences store(path_);
      EXPECT_EQ(store.openReport().outcome, Outcome::Loaded);
    }
    EXPECT_EQ(Observer(path_ + ".bak").Int("SELECT count(*) FROM prefs"), c.backupReplaced ? c.kept : 41);
    bool warned = false;
    for (const std::string& line : engine::Log::TakeCaptured())
      warned |= line.find("fewer than half") != std::string::npos;
    EXPECT_EQ(warned, !c.backupReplaced);
  }
}

TEST_F(SaveSharingTest, ASavePathThatIsNotARegularFileIsUnavailableAndNeverBlocks) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  // A child, so that a blocking open fails the test instead of hanging it.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(10);
    engine::Log::SetQuiet(true);
    SqlitePreferences store(path_);
    const auto& report = store.openReport();
    _exit(report.outcome == Outcome::Unavailable && report.problem.find("not a regular file") != std::string::npos ? 0
                                                                                                                   : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "the store blocked on a FIFO";
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  struct stat st {};
  EXPECT_TRUE(::lstat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "left as it is";
}

TEST_F(SaveSharingTest, AFullDiskBeforeTheFirstSaveSaysSoAndWritesOnceThereIsRoom) {
  NoRoom full;
  SqlitePreferences store(path_);
  EXPECT_EQ(store.openReport().outcome, Outcome::ReadOnly) << store.openReport().problem;
  EXPECT_TRUE(store.openReport().noRoom);
  EXPECT_NE(store.openReport().problem.find("the disk is full"), std::string::npos) << store.openReport().problem;
  store.SetInt("money", 5);
  store.Tick(1);
  EXPECT_TRUE(store.HasUncommitted());
  full.Lift();
  store.Tick(2);
  EXPECT_FALSE(store.HasUncommitted());
  EXPECT_FALSE(store.failing());
  EXPECT_EQ(Observer(path_).Int("SELECT ivalue FROM prefs WHERE key = 'money'"), 5);
}

// The game's folders end 0700 whatever the umask or the modes they had; a folder the player
// named that is not the game's own is left as it is.
TEST(PrivateFoldersTest, TheGamesFoldersEndPrivateWhateverExistedOrTheUmask) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* existing;  // made 0777 before, or null
    const char* asked;
    const char* checked;
    int mode;
  };
  const Case cases[] = {
      {"created with its parents", nullptr, "a/b/factory-town", "a/b/factory-town", 0700},
      {"a parent it created", nullptr, "c/d/factory-town", "c/d", 0700},
      {"the game's folder left open", "e/factory-town", "e/factory-town", "e/factory-town", 0700},
      {"the parent of the game's folder", "f", "f/factory-town", "f", 0777},
      {"a folder named for --save", "g", "g", "g", 0777},
      {"a folder created for --save", nullptr, "h/saves", "h/saves", 0700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.existing) {
      fs::create_directories(dir.File(c.existing));
      ::chmod(dir.File(c.existing).c_str(), 0777);
    }
    mode_t old = ::umask(0);
    std::string error = engine::MakePrivateFolders(dir.File(c.asked));
    ::umask(old);
    EXPECT_EQ(error, "");
    EXPECT_EQ(Mode(dir.File(c.checked)), c.mode);
  }
  // Under a umask that takes the owner's own rights, the game's folders are still usable.
  mode_t old = ::umask(0277);
  std::string error = engine::MakePrivateFolders(dir.File("i/factory-town"));
  ::umask(old);
  EXPECT_EQ(error, "");
  EXPECT_EQ(Mode(dir.File("i")), 0700);
  EXPECT_EQ(Mode(dir.File("i/factory-town")), 0700);
}

}  // namespace
