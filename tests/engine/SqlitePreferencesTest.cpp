/*
 * Checks the SQLite-backed preference store against real files in a temporary folder, covering
 * what survives a reopen, when commits happen, and how damaged files and failing commits are
 * handled. Most tests close a store by ending its scope, then open the same path again and read
 * the open report and values. A second connection, the Observer, looks at the file while the store
 * is still open, so a test can tell what was committed from what is just held in memory. The open
 * matters as much as the writes: a good open refreshes the backup, so the order of opens decides
 * which values a later restore brings back.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <iterator>

#include "engine/Log.h"
#include "engine/SqlitePreferences.h"
#include "tests/engine/SaveTestUtil.h"
#include "tests/support/CapturedLog.h"

using engine::Log;
using engine::SqlitePreferences;
using Outcome = SqlitePreferences::Outcome;

namespace {

// Shared base for the plain and the parameterized tests; gtest builds a fresh instance for each
// test, so no save file or captured line carries over from one to the next.
class SqlitePreferencesTest : public ::testing::Test {
 protected:
  CapturedLog log_;
  // Takes the captured lines and keeps those that start with "warning:". Some tests call it and
  // ignore the result, to drop what the setup logged before they count the warnings of the step
  // under test.
  static std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    for (auto& line : Log::TakeCaptured()) {
      if (line.rfind("warning:", 0) == 0) out.push_back(line);
    }
    return out;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Roughly the game's save: 39 integers and 8 texts, three of them long.
  static void FillLikeGame(engine::PreferencesStore& store, int seed) {
    // Each value encodes its seed and index, so a test can tell which fill it reads: int5 is 1005
    // after seed 1 and 2005 after seed 2.
    for (int i = 0; i < 39; ++i) store.SetInt("int" + std::to_string(i), seed * 1000 + i);
    for (int i = 0; i < 8; ++i) {
      std::size_t size = i < 2 ? 100 : i < 6 ? 400 : 2300;
      // The letter moves with the seed as well: text7 with seed 1 is 'a' + 8, a run of 'i', while
      // seed 2 gives 'j'.
      store.SetString("text" + std::to_string(i), std::string(size, char('a' + (seed + i) % 26)));
    }
  }

  TempDir dir_;
  // Must stay declared after dir_, because members are initialized in declaration order and this
  // initializer calls dir_.
  std::string path_ = dir_.File("save.db");
};

TEST_F(SqlitePreferencesTest, ValuesSurviveCloseAndReopen) {
  // Quotes, a statement terminator, a comment marker, a newline and multi-byte UTF-8: text pasted
  // into SQL instead of bound would break or change here.
  const std::string tricky = "it's \"quoted\"'); DROP TABLE prefs; --\n\xc3\xa9\xe2\x82\xac";
  {
    SqlitePreferences store(path_);
    EXPECT_EQ(store.openReport().outcome, Outcome::Fresh);
    store.SetInt("min", INT_MIN);
    store.SetInt("max", INT_MAX);
    store.SetInt("zero", 0);
    store.SetString("empty", "");
    store.SetString("tricky", tricky);
    store.SetString("long", std::string(2300, 'x'));
    // The same key is written first as an integer and then as a text; the later type has to
    // replace the earlier one, leaving one entry, which is why seven keys are counted below.
    store.SetInt("retyped", 5);
    store.SetString("retyped", "now a text");
  }
  SqlitePreferences store(path_);
  EXPECT_EQ(store.openReport().outcome, Outcome::Loaded);
  EXPECT_EQ(store.GetInt("min", 1), INT_MIN);
  EXPECT_EQ(store.GetInt("max", 1), INT_MAX);
  EXPECT_EQ(store.GetInt("zero", 1), 0);
  EXPECT_TRUE(store.HasKey("empty"));
  EXPECT_EQ(store.GetString("empty", "default"), "");
  EXPECT_EQ(store.GetString("tricky", ""), tricky);
  EXPECT_EQ(store.GetString("long", ""), std::string(2300, 'x'));
  EXPECT_EQ(store.GetString("retyped", ""), "now a text");
  EXPECT_EQ(store.values().size(), 7u);
  EXPECT_FALSE(store.HasUncommitted());
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(SqlitePreferencesTest, CommitsOnlyChangedKeysAndNothingWhenUnchanged) {
  SqlitePreferences store(path_);
  FillLikeGame(store, 1);
  store.Flush();
  Observer other(path_);
  long long version = other.DataVersion();
  // Baseline of rows changed on the store's own connection, so the difference taken later counts
  // just the rows written by the last commit.
  sqlite3_int64 changes = sqlite3_total_changes64(store.handle());
  int commits = store.commitCount();

  // A frame that writes every key with its current value: no transaction at all.
  FillLikeGame(store, 1);
  store.Tick(10.0);
  store.Flush();
  EXPECT_EQ(other.DataVersion(), version);
  EXPECT_EQ(store.commitCount(), commits);

  // int7 goes from 1007 to 1007 and then to -3, and the other 46 keys keep their values, so the
  // commit should touch exactly one row.
  FillLikeGame(store, 1);
  store.SetInt("int7", -3);
  store.Tick(20.0);
  EXPECT_NE(other.DataVersion(), version);
  EXPECT_EQ(sqlite3_total_changes64(store.handle()) - changes, 1);
  EXPECT_EQ(other.Int("SELECT ivalue FROM prefs WHERE key = 'int7'"), -3);
}

TEST_F(SqlitePreferencesTest, CommitsAtMostFourTimesASecondAndCatchesUp) {
  SqlitePreferences store(path_);
  Observer other(path_);
  long long version = other.DataVersion();
  int observed = 0;
  double t = 100.0;
  for (int frame = 0; frame < 120; ++frame, t += 1.0 / 60) {  // two seconds of frames, a change in each
    store.SetInt("counter", frame);
    store.Tick(t);
    if (long long v = other.DataVersion(); v != version) {
      ++observed;
      version = v;
    }
  }
  // Two seconds at four commits a second, with the first tick committing at once: about every
  // fifteenth frame from frame 0 to frame 105. Frame 119's change is therefore still pending when
  // the loop ends.
  EXPECT_EQ(observed, 8);
  EXPECT_EQ(store.commitCount(), 8);
  // The last change reaches the file at the next interval, not later.
  store.Tick(t + SqlitePreferences::kCommitInterval);
  EXPECT_EQ(other.Int("SELECT ivalue FROM prefs WHERE key = 'counter'"), 119);
  // A clock that jumps back does not hold the saves off.
  store.SetInt("counter", 500);
  store.Tick(t - 50);
  EXPECT_EQ(other.Int("SELECT ivalue FROM prefs WHERE key = 'counter'"), 500);
}

TEST_F(SqlitePreferencesTest, FilesAreReadableByTheOwnerOnly) {
  {
    SqlitePreferences store(path_);
    FillLikeGame(store, 1);
  }
  SqlitePreferences store(path_);  // a good open writes the backup
  // An open store with a fresh commit keeps the -wal and -shm files present; SQLite normally
  // removes them when the last connection closes, so the modes are read while the store is alive.
  store.SetInt("int0", 9);
  store.Flush();
  for (const std::string& file : {path_, path_ + "-wal", path_ + "-shm", store.backupPath()}) {
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
    // The mask 0077 selects the group and other permission bits; a mode of 0600 leaves 0, while
    // 0644 would leave 044.
    EXPECT_EQ(st.st_mode & 0077, 0u) << file;
  }
}

// A backup written aside (as the window's start has it) is the save as it was opened:
// the store's first commit waits for it, so the change that commit writes is not in it,
// and it is whole by the time the store is gone, also when nothing was committed.
TEST_F(SqlitePreferencesTest, ABackupWrittenAsideHoldsTheSaveAsOpened) {
  {
    SqlitePreferences store(path_);
    FillLikeGame(store, 1);
  }
  // Removes the existing backup so that the one read below can come only from the open under test.
  std::remove((path_ + ".bak").c_str());
  // int0 as seed 1 wrote it: 1 * 1000 + 0.
  int atOpen = 1000;
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "a change committed at once" : "nothing committed");
    {
      SqlitePreferences store(path_, true);
      ASSERT_EQ(store.openReport().outcome, Outcome::Loaded);
      if (commit) {
        store.SetInt("int0", -1);
        store.Flush();
        EXPECT_EQ(store.commitCount(), 1);
      }
    }
    {
      SqlitePreferences backup(path_ + ".bak");
      ASSERT_EQ(backup.openReport().outcome, Outcome::Loaded);
      EXPECT_EQ(backup.GetInt("int0", 0), atOpen);
      EXPECT_EQ(backup.GetString("text7", ""), std::string(2300, 'i'));
    }
    // The first round committed -1, so that is what the second round opens and what its backup
    // must hold.
    if (commit) atOpen = -1;
    std::remove((path_ + ".bak").c_str());
  }
}

// One way to spoil a closed save file. The action is a plain function pointer, so the lambdas in
// the table cannot capture anything and get the path as their argument.
struct Damage {
  const char* name;
  void (*apply)(const std::string& path);
};

class DamagedSaveTest : public SqlitePreferencesTest, public ::testing::WithParamInterface<Damage> {};

const Damage kDamages[] = {
    {"Garbage", [](const std::string& p) { std::ofstream(p, std::ios::trunc) << std::string(9000, '\x5a'); }},
    {"Truncated", [](const std::string& p) { std::filesystem::resize_file(p, 4096 + 1500); }},
    {"PageHeaderOverwritten",
     [](const std::string& p) {
       // Opened for both reading and writing so the file is not truncated. With SQLite's default
       // 4096-byte pages, offset 4096 is the start of the second page, so the file header and
       // schema on the first page stay intact and the damage lies deeper.
       std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
       f.seekp(4096);
       f << std::string(12, '\x7f');
     }},
    {"WrongSchema",
     [](const std::string& p) {
       // Here the file is a healthy database, but its prefs table has other columns; an integrity
       // check alone would accept it.
       std::filesystem::remove(p);
       Observer db(p);
       db.Exec("CREATE TABLE prefs(name TEXT, value BLOB)");
     }},
    {"ForeignDatabase",
     [](const std::string& p) {
       std::filesystem::remove(p);
       Observer db(p);
       db.Exec("CREATE TABLE contacts(name TEXT, phone TEXT)");
     }},
};

TEST_P(DamagedSaveTest, IsMovedAsideAndTheBackupRestored) {
  {
    SqlitePreferences store(path_);
    FillLikeGame(store, 1);
  }
  {
    SqlitePreferences store(path_);  // a good open: the backup now holds seed 1
    ASSERT_EQ(store.openReport().outcome, Outcome::Loaded);
    // Changes the save after the backup was taken, so the two differ: a restore must show 1005 for
    // int5, not 2005.
    FillLikeGame(store, 2);
  }
  // The closed save must be whole in its main file. Content left in a write-ahead log would escape
  // the damage applied next.
  ASSERT_FALSE(std::filesystem::exists(path_ + "-wal"));
  GetParam().apply(path_);
  const std::string damagedBytes = ReadFile(path_);
  Warnings();

  {
    SqlitePreferences store(path_);
    const auto& report = store.openReport();
    EXPECT_EQ(report.outcome, Outcome::RestoredFromBackup) << report.problem;
    EXPECT_TRUE(report.damagedBackupPath.empty());
    ASSERT_NE(report.damagedPath.find(path_ + ".damaged-"), std::string::npos);
    EXPECT_EQ(ReadFile(report.damagedPath), damagedBytes);
    auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    // The trailing space makes this match the save's own path, since the moved file's name starts
    // with the same characters but continues with ".damaged-".
    EXPECT_NE(warnings[0].find(path_ + " "), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(report.damagedPath), std::string::npos) << warnings[0];
    EXPECT_EQ(store.GetInt("int5", 0), 1005);
    EXPECT_EQ(store.GetString("text7", ""), std::string(2300, char('a' + 8)));
    EXPECT_EQ(store.values().size(), 47u);
    store.SetInt("int5", 77);
  }
  // Reopening shows that the restored file took the save's place and accepts commits, not just
  // that the values reached memory.
  SqlitePreferences again(path_);
  EXPECT_EQ(again.openReport().outcome, Outcome::Loaded);
  EXPECT_EQ(again.GetInt("int5", 0), 77);
}

// The generator names each instance after its table entry; gtest accepts only letters, digits and
// underscores there, so the names have no spaces.
INSTANTIATE_TEST_SUITE_P(Kinds, DamagedSaveTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlitePreferencesTest, DamagedSaveAndDamagedBackupStartEmptyAndReportBoth) {
  {
    SqlitePreferences store(path_);
    FillLikeGame(store, 1);
  }
  { SqlitePreferences store(path_); }
  WriteFile(path_, std::string(5000, 'x'));
  WriteFile(path_ + ".bak", std::string(5000, 'y'));
  Warnings();

  {
    SqlitePreferences store(path_);
    const auto& report = store.openReport();
    EXPECT_EQ(report.outcome, Outcome::StartedEmpty);
    EXPECT_EQ(ReadFile(report.damagedPath), std::string(5000, 'x'));
    EXPECT_EQ(ReadFile(report.damagedBackupPath), std::string(5000, 'y'));
    EXPECT_NE(report.damagedBackupPath.find(path_ + ".bak.damaged-"), std::string::npos);
    EXPECT_TRUE(store.values().empty());
    auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(report.damagedPath), std::string::npos);
    EXPECT_NE(warnings[0].find(report.damagedBackupPath), std::string::npos);
    store.SetInt("fresh", 1);
  }
  SqlitePreferences again(path_);
  EXPECT_EQ(again.openReport().outcome, Outcome::Loaded);
  EXPECT_EQ(again.GetInt("fresh", 0), 1);
}

TEST_F(SqlitePreferencesTest, DamagedSaveWithoutBackupStartsEmpty) {
  // Starts with the signature of a SQLite file but ends after 215 bytes, short of even one page,
  // so a check of the signature alone would not catch it.
  WriteFile(path_, "SQLite format 3" + std::string(200, '\0'));
  SqlitePreferences store(path_);
  EXPECT_EQ(store.openReport().outcome, Outcome::StartedEmpty);
  EXPECT_FALSE(store.openReport().damagedPath.empty());
  EXPECT_TRUE(store.openReport().damagedBackupPath.empty());
  EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(SqlitePreferencesTest, UnreadableEntriesAreSkippedWithAWarning) {
  {
    SqlitePreferences store(path_);
    store.SetInt("good", 4);
  }
  {
    Observer db(path_);
    // Four rows, each unusable in its own way: a kind other than the 0 and 1 used by the rest, a
    // number above INT_MAX (2147483647), a text that is NULL, and a blob where an integer belongs.
    ASSERT_TRUE(
        db.Exec("INSERT INTO prefs VALUES('badkind', 9, 1, NULL), ('huge', 0, 99999999999, NULL), "
                "('nulltext', 1, NULL, NULL), ('blobint', 0, x'01', NULL)"));
  }
  Warnings();
  SqlitePreferences store(path_);
  EXPECT_EQ(store.openReport().outcome, Outcome::Loaded);
  EXPECT_EQ(store.values().size(), 1u);
  EXPECT_EQ(store.GetInt("good", 0), 4);
  auto warnings = Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("4 unreadable"), std::string::npos) << warnings[0];
}

TEST_F(SqlitePreferencesTest, AFolderThatCannotHoldTheSaveKeepsValuesInMemory) {
  // The "missing" folder is not created, so no database can be opened at this path.
  SqlitePreferences store(dir_.File("missing/save.db"));
  EXPECT_EQ(store.openReport().outcome, Outcome::Unavailable);
  EXPECT_EQ(Warnings().size(), 1u);
  store.SetInt("a", 1);
  store.Tick(0);
  store.Flush();
  EXPECT_EQ(store.GetInt("a", 0), 1);
  EXPECT_TRUE(store.HasUncommitted());
}

// A way to make commits fail, paired with its cure. The returned action may hold references to the
// store and the observer, so it has to run while both are alive.
struct Failure {
  const char* name;
  // Makes commits fail until the returned action undoes it.
  std::function<std::function<void()>(SqlitePreferences&, Observer&)> inject;
};

class CommitFailureTest : public SqlitePreferencesTest, public ::testing::WithParamInterface<Failure> {};

const Failure kFailures[] = {
    {"DiskFull",
     [](SqlitePreferences& store, Observer&) {
       // SQLite will not set the limit below the current page count, so asking for 1 forbids
       // growth: updates that fit existing pages could still succeed, but anything needing a new
       // page fails as if the disk were full.
       sqlite3_exec(store.handle(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);  // clamps to the size now
       return std::function<void()>(
           [&store] { sqlite3_exec(store.handle(), "PRAGMA max_page_count = 100000", nullptr, nullptr, nullptr); });
     }},
    {"LockedByAnotherProcess",
     [](SqlitePreferences&, Observer& other) {
       // Takes the write lock at once without changing anything, so the store can still read but
       // cannot commit until the rollback.
       other.Exec("BEGIN IMMEDIATE");
       return std::function<void()>([&other] { other.Exec("ROLLBACK"); });
     }},
};

TEST_P(CommitFailureTest, KeepsTheChangesAndWritesThemLater) {
  SqlitePreferences store(path_);
  // Puts a committed value of 1 in the file before the failure begins, giving the later check
  // something to compare with the pending 2.
  store.SetInt("small", 1);
  store.Flush();
  Observer other(path_);
  auto undo = GetParam().inject(store, other);
  Warnings();

  store.SetInt("small", 2);
  store.SetString("zz_big", std::string(40000, 'b'));  // needs new pages
  store.Tick(1.0);
  store.Tick(1.3);
  store.Flush();
  EXPECT_TRUE(store.HasUncommitted());
  EXPECT_EQ(store.GetInt("small", 0), 2);
  EXPECT_EQ(Warnings().size(), 1u);  // one line for the whole run of failures
  undo();
  // Nothing of the failed transaction reached the file, not even the key that fitted.
  EXPECT_EQ(other.Int("SELECT ivalue FROM prefs WHERE key = 'small'"), 1);
  // Read after the failure is lifted but before the store tries again, so any part of the failed
  // transaction that had slipped through would show here.
  EXPECT_EQ(other.Int("SELECT count(*) FROM prefs WHERE key = 'zz_big'"), 0);

  store.Tick(1.4);  // too soon after the failed attempt
  EXPECT_TRUE(store.HasUncommitted());
  // The last timed attempt was at 1.3: 1.4 is 0.1 s later, inside the quarter-second interval,
  // while 1.6 is 0.3 s later and may retry. Both pending keys must then arrive in the file.
  store.Tick(1.6);
  EXPECT_FALSE(store.HasUncommitted());
  EXPECT_EQ(other.Int("SELECT ivalue FROM prefs WHERE key = 'small'"), 2);
  EXPECT_EQ(other.Int("SELECT length(svalue) FROM prefs WHERE key = 'zz_big'"), 40000);
  EXPECT_EQ(other.Text("PRAGMA quick_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Kinds, CommitFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
