// The save store under the faults that once lost a player's progress: an empty or missing
// save beside its backup, a kill during the repair, a second game on the same file, files
// readable by others, a disk with no room at open and at quit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/Log.h"
#include "engine/SqlitePreferences.h"
#include "tests/engine/SaveTestUtil.h"
#include "tests/support/CapturedLog.h"

using engine::SqlitePreferences;
using Outcome = SqlitePreferences::Outcome;
namespace fs = std::filesystem;

namespace {

class SaveFaultsTest : public ::testing::Test {
 protected:
  // A save with a game in it, closed, with its backup written by a second good open.
  void MakeGameWithBackup(int money) {
    {
      SqlitePreferences store(path_);
      store.SetInt("play", 1);
      store.SetInt("money", money);
      store.SetString("item", std::string(95, '0'));
    }
    SqlitePreferences reopened(path_);
    ASSERT_EQ(reopened.openReport().outcome, Outcome::Loaded);
    ASSERT_TRUE(fs::exists(path_ + ".bak"));
  }

  CapturedLog log_;
  TempDir dir_;
  std::string path_ = dir_.File("save.db");
};

TEST_F(SaveFaultsTest, AnEmptyOrMissingSaveBesideItsBackupIsRestoredAndReported) {
  struct Case {
    const char* name;
    void (*damage)(const std::string& path);
    const char* problem;
  };
  const Case cases[] = {
      {"missing", [](const std::string& p) { fs::remove(p); }, "the save is missing"},
      {"empty", [](const std::string& p) { fs::resize_file(p, 0); }, "the save is empty"},
      {"no entries", [](const std::string& p) { Observer(p).Exec("DELETE FROM prefs"); }, "the save is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    MakeGameWithBackup(1234);
    c.damage(path_);
    {
      SqlitePreferences store(path_);
      EXPECT_EQ(store.openReport().outcome, Outcome::RestoredFromBackup);
      EXPECT_EQ(store.openReport().problem, c.problem);
      EXPECT_EQ(store.GetInt("money", 0), 1234);
    }
    // The restored save is the game's again, and its backup still holds the game.
    SqlitePreferences again(path_);
    EXPECT_EQ(again.openReport().outcome, Outcome::Loaded);
    EXPECT_EQ(again.GetInt("money", 0), 1234);
    EXPECT_EQ(Observer(path_ + ".bak").Int("SELECT ivalue FROM prefs WHERE key = 'money'"), 1234);
  }
}

TEST_F(SaveFaultsTest, ASaveWithoutEntriesNeverBecomesTheBackup) {
  { SqlitePreferences fresh(path_); }  // the table, no entries
  SqlitePreferences reopened(path_);
  EXPECT_EQ(reopened.openReport().outcome, Outcome::Loaded);
  EXPECT_FALSE(fs::exists(path_ + ".bak"));
}

TEST_F(SaveFaultsTest, ReadingTheBackupLeavesNoCompanionFiles) {
  MakeGameWithBackup(7);
  { std::ofstream(path_, std::ios::binary | std::ios::trunc) << std::string(4096, 'x'); }
  SqlitePreferences store(path_);
  EXPECT_EQ(store.openReport().outcome, Outcome::RestoredFromBackup);
  EXPECT_EQ(store.GetInt("money", 0), 7);
  EXPECT_FALSE(fs::exists(path_ + ".bak-wal"));
  EXPECT_FALSE(fs::exists(path_ + ".bak-shm"));
}

// Kills a repair at random moments; every start after it finds the backup's game.
TEST_F(SaveFaultsTest, ARepairSurvivesAKillAtAnyMoment) {
  MakeGameWithBackup(4321);
  std::mt19937 random(20261230);
  int restored = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    { std::ofstream(path_, std::ios::binary | std::ios::trunc) << "SQLite format 3" << std::string(4000, '\x7f'); }
    fs::remove(path_ + "-wal");
    fs::remove(path_ + "-shm");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(10);
      engine::Log::SetQuiet(true);
      SqlitePreferences store(path_);
      _exit(store.GetInt("money", 0) == 4321 ? 0 : 1);
    }
    usleep(std::uniform_int_distribution<int>(0, 4000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    SqlitePreferences store(path_);
    auto outcome = store.openReport().outcome;
    EXPECT_TRUE(outcome == Outcome::Loaded || outcome == Outcome::RestoredFromBackup) << static_cast<int>(outcome);
    restored += outcome == Outcome::RestoredFromBackup;
    EXPECT_EQ(store.GetInt("money", 0), 4321);
    EXPECT_EQ(Observer(path_ + ".bak").Int("SELECT ivalue FROM prefs WHERE key = 'money'"), 4321);
  }
  // Some kills landed inside the repair (others before it started or after it ended).
  EXPECT_GT(restored, 0);
}

// A file in rollback-journal mode (a new save, or one restored from its backup) is switched
// to WAL at open; a kill inside that switch leaves a hot -journal. A child here writes a
// large transaction into such a file and dies before committing, so the journal is hot.
void LeaveHotJournal(const std::string& path) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const char* sql =
        "PRAGMA journal_mode=DELETE; PRAGMA cache_size=2; BEGIN IMMEDIATE; CREATE TABLE spill(x);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
        "INSERT INTO spill SELECT randomblob(4000) FROM n;";
    _exit(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Hot: a reader that may not write cannot use the file until a writer rolls it back.
  sqlite3* reader = nullptr;
  sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_extended_result_codes(reader, 1);
  EXPECT_EQ(sqlite3_exec(reader, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr),
            SQLITE_READONLY_ROLLBACK);
  sqlite3_close(reader);
}

TEST_F(SaveFaultsTest, AKillWhileASaveIsSwitchedToWalIsRolledBackNotCalledDamaged) {
  struct Case {
    const char* name;
    bool restoredGame;  // the save is a backup copied into place (rollback mode) with a game
    Outcome outcome;
    int money;
  };
  const Case cases[] = {{"a new save", false, Outcome::Fresh, 0}, {"a restored save", true, Outcome::Loaded, 321}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    if (c.restoredGame) {
      MakeGameWithBackup(321);
      for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_ + suffix);
      fs::copy_file(path_ + ".bak", path_);
    }
    LeaveHotJournal(path_);
    ASSERT_TRUE(fs::exists(path_ + "-journal"));
    {
      SqlitePreferences store(path_);
      EXPECT_EQ(store.openReport().outcome, c.outcome) << store.openReport().problem;
      EXPECT_EQ(store.GetInt("money", 0), c.money);
      store.SetInt("money", c.money + 1);
    }
    for (const auto& entry : fs::directory_iterator(dir_.path()))
      EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
    EXPECT_FALSE(fs::exists(path_ + "-journal"));
    EXPECT_EQ(Observer(path_).Text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Observer(path_).Int("SELECT count(*) FROM sqlite_master WHERE name = 'spill'"), 0);
    EXPECT_EQ(Observer(path_).Int("SELECT ivalue FROM prefs WHERE key = 'money'"), c.money + 1);
  }
}

TEST_F(SaveFaultsTest, ASecondStoreOnTheSameSaveFindsItInUseUntilTheFirstCloses) {
  MakeGameWithBackup(5);
  {
    SqlitePreferences first(path_);
    EXPECT_EQ(first.openReport().outcome, Outcome::Loaded);
    SqlitePreferences second(path_);
    EXPECT_EQ(second.openReport().outcome, Outcome::InUse);
    EXPECT_EQ(second.GetInt("money", 0), 0) << "the second game reads nothing of the save";
    second.SetInt("money", 99);
    second.Flush();
    EXPECT_TRUE(second.HasUncommitted());
  }
  SqlitePreferences later(path_);
  EXPECT_EQ(later.openReport().outcome, Outcome::Loaded);
  EXPECT_EQ(later.GetInt("money", 0), 5);
}

TEST_F(SaveFaultsTest, TheSaveAndItsCompanionsArePrivateWhateverTheUmask) {
  mode_t old = ::umask(0);
  MakeGameWithBackup(1);
  {
    SqlitePreferences store(path_);
    store.SetInt("money", 2);
    store.Flush();
    for (const char* suffix : {"", "-wal", "-shm", ".bak"}) EXPECT_EQ(Mode(path_ + suffix), 0600) << suffix;
    EXPECT_FALSE(fs::exists(path_ + ".lock")) << "the lock is on the save itself";
  }
  // Files an older run left readable by everyone are tightened at the next open.
  {
    SqlitePreferences store(path_);
    store.SetInt("money", 3);
    store.Flush();
    for (const char* suffix : {"", "-wal", "-shm", ".bak"}) ::chmod((path_ + suffix).c_str(), 0644);
  }
  SqlitePreferences store(path_);
  store.SetInt("money", 4);
  store.Flush();
  for (const char* suffix : {"", "-wal", "-shm", ".bak"}) EXPECT_EQ(Mode(path_ + suffix), 0600) << suffix;
  ::umask(old);
}

TEST_F(SaveFaultsTest, ASaveWhereTheStoresTableCannotBeMadeIsDamageAndSaysWhy) {
  // The leaderboard table with an index of another's making that takes the store's name.
  Observer(path_).Exec("CREATE TABLE boards(id TEXT); CREATE INDEX prefs ON boards(id)");
  SqlitePreferences store(path_);
  EXPECT_EQ(store.openReport().outcome, Outcome::StartedEmpty);
  EXPECT_NE(store.openReport().problem.find("prefs"), std::string::npos) << store.openReport().problem;
  EXPECT_TRUE(fs::exists(store.openReport().damagedPath));
}

TEST_F(SaveFaultsTest, ASaveOnAFullDiskIsReadPlayedAndWrittenOnceThereIsRoom) {
  MakeGameWithBackup(600);
  NoRoom full;
  SqlitePreferences store(path_);
  EXPECT_EQ(store.openReport().outcome, Outcome::ReadOnly);
  EXPECT_EQ(store.GetInt("money", 0), 600);
  EXPECT_TRUE(store.failing());
  store.SetInt("money", 650);
  store.Tick(1);
  store.Flush();
  EXPECT_TRUE(store.HasUncommitted());
  full.Lift();
  store.Tick(2);
  EXPECT_FALSE(store.HasUncommitted());
  EXPECT_FALSE(store.failing());
  EXPECT_EQ(Observer(path_).Int("SELECT ivalue FROM prefs WHERE key = 'money'"), 650);
  EXPECT_EQ(Observer(path_).Text("PRAGMA quick_check"), "ok");
}

TEST_F(SaveFaultsTest, AtQuitAFullDiskIsRetriedForABoundedTimeAndReported) {
  SqlitePreferences store(path_);
  store.SetInt("money", 1);
  store.Flush();
  store.SetInt("money", 2);
  NoRoom full;
  EXPECT_FALSE(store.FlushFor(0.3));
  EXPECT_TRUE(store.failing());
  EXPECT_FALSE(store.failure().empty());
  full.Lift();
  EXPECT_TRUE(store.FlushFor(0.3));
  EXPECT_EQ(Observer(path_).Int("SELECT ivalue FROM prefs WHERE key = 'money'"), 2);
}

}  // namespace
