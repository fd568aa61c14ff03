#include "engine/SqlitePreferences.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/SaveOpenPlan.h"
#include "engine/SqliteFile.h"

namespace engine {

namespace {

using ValueMap = std::map<std::string, PrefValue, std::less<>>;

using Check = FileCheck;

constexpr int kKindInt = 0;
constexpr int kKindString = 1;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Only SQLite's verdicts on the content count as damage; an I/O or permission error leaves
// the file where it is.
bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

Check Failure(sqlite3* db, int rc, std::string& problem) {
  if (IsDamage(rc)) {
    problem = sqlite3_errmsg(db);
    if (problem == "not an error") problem = sqlite3_errstr(rc);
    return Check::Damaged;
  }
  problem = WriteFailure(db, rc);
  return Check::Unusable;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, column)) : std::string();
}

Check QuickCheck(sqlite3* db, std::string& problem) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return Failure(db, rc, problem);
  std::string verdict;
  int rows = 0;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (rows++ == 0) verdict = ColumnText(stmt, 0);
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return Failure(db, rc, problem);
  if (rows != 1 || verdict != "ok") {
    problem = fmt::format("integrity check failed: {}", verdict);
    return Check::Damaged;
  }
  return Check::Good;
}

// The file may hold the game's two tables and the indexes SQLite makes for their keys, and
// nothing else: a trigger, a view, an index or a table of another's making would run or be
// read on the game's statements, so it is damage. The prefs table must have exactly our
// columns; a file without it is ours only if it holds the leaderboard table alone (the
// services may have created the file first).
Check CheckSchema(sqlite3* db, std::string& problem) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT type, name, tbl_name FROM sqlite_schema", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return Failure(db, rc, problem);
  bool hasPrefs = false;
  std::string foreign;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const std::string type = ColumnText(stmt, 0), name = ColumnText(stmt, 1), table = ColumnText(stmt, 2);
    const bool ourTable = table == "prefs" || table == "boards";
    bool ours = false;
    if (type == "table")
      // sqlite_stat1..4: the statistics an ANALYZE leaves; SQLite's own, and never run.
      ours = ourTable ? name == table : name.rfind("sqlite_stat", 0) == 0;
    else if (type == "index")
      ours = ourTable && name.rfind("sqlite_autoindex_" + table + "_", 0) == 0;
    if (type == "table" && name == "prefs") hasPrefs = true;
    if (!ours && foreign.empty()) foreign = fmt::format("{} '{}'", type, name);
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return Failure(db, rc, problem);
  if (!foreign.empty()) {
    problem = fmt::format("not a save file (unexpected {})", foreign);
    return Check::Damaged;
  }
  if (!hasPrefs) return Check::NeedsTable;
  rc = sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('prefs') ORDER BY cid", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return Failure(db, rc, problem);
  std::string shape;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    shape += fmt::format("{} {} {};", ColumnText(stmt, 0), ColumnText(stmt, 1), sqlite3_column_int(stmt, 2));
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return Failure(db, rc, problem);
  if (shape != "key TEXT 1;kind INTEGER 0;ivalue INTEGER 0;svalue TEXT 0;") {
    problem = fmt::format("the prefs table has an unexpected shape ({})", shape);
    return Check::Damaged;
  }
  return Check::Good;
}

// Reads every row; rows that do not hold a value of their kind are skipped with one warning.
Check LoadRows(sqlite3* db, ValueMap& out, std::string& problem) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, kind, ivalue, svalue FROM prefs", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return Failure(db, rc, problem);
  int skipped = 0;
  std::string firstSkipped;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string key = ColumnText(stmt, 0);
    int kind = sqlite3_column_type(stmt, 1) == SQLITE_INTEGER ? sqlite3_column_int(stmt, 1) : -1;
    bool ok = sqlite3_column_type(stmt, 0) == SQLITE_TEXT;
    if (ok && kind == kKindInt && sqlite3_column_type(stmt, 2) == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
      ok = v >= INT_MIN && v <= INT_MAX;
      if (ok) out.insert_or_assign(key, static_cast<int>(v));
    } else if (ok && kind == kKindString && sqlite3_column_type(stmt, 3) == SQLITE_TEXT) {
      out.insert_or_assign(key, ColumnText(stmt, 3));
    } else {
      ok = false;
    }
    if (!ok && skipped++ == 0) firstSkipped = key;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return Failure(db, rc, problem);
  if (skipped) Log::Warning(fmt::format("save: skipped {} unreadable entries (first: '{}')", skipped, firstSkipped));
  return Check::Good;
}

// The check, the schema and every row; `out` holds the values when the result is Good.
Check Inspect(sqlite3* db, ValueMap& out, std::string& problem) {
  out.clear();
  Check c = QuickCheck(db, problem);
  if (c != Check::Good) return c;
  c = CheckSchema(db, problem);
  if (c != Check::Good) return c;
  return LoadRows(db, out, problem);
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Gives `file` a second name `<file>.damaged-<timestamp>` and moves its -wal (which belongs to
// it) there; a stale -shm is removed so that the next database at `file` starts clean.
// With `keepAtPath` the damaged file also stays at `file` until its replacement is renamed
// over it (the path never stands empty, so no second game can create a save there in the
// meantime); `*linked` then says whether it did (a folder without hard links cannot).
// Empty on failure.
std::string MoveAside(const std::string& file, bool keepAtPath = false, bool* linked = nullptr) {
  std::string base = fmt::format("{}.damaged-{}", file, Timestamp());
  std::string target = base;
  for (int n = 2; Exists(target); ++n) target = fmt::format("{}-{}", base, n);
  bool viaLink = keepAtPath && ::link(file.c_str(), target.c_str()) == 0;
  if (!viaLink && std::rename(file.c_str(), target.c_str()) != 0) return {};
  if (linked) *linked = viaLink;
  std::string wal = file + "-wal";
  if (Exists(wal) && std::rename(wal.c_str(), (target + "-wal").c_str()) != 0) ::unlink(wal.c_str());
  ::unlink((file + "-shm").c_str());
  return target;
}

// Takes the one-game lock on the open file `fd`: an flock, which SQLite's record locks on
// the same file neither see nor disturb. 0 or the errno.
int LockFile(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

// A descriptor of the save that must not be closed: closing it would drop the record locks
// that a connection of this process holds on the same file. Kept until the process ends.
void Park(int fd) {
  static std::vector<int>* parked = new std::vector<int>();
  if (fd >= 0) parked->push_back(fd);
}

// Creates `temp` afresh (0600) and locks it; -1 with the reason on failure.
int CreateLocked(const std::string& temp, std::string& error) {
  for (const std::string& f : {temp, temp + "-journal", temp + "-wal", temp + "-shm"}) ::unlink(f.c_str());
  int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = fmt::format("cannot create {}: {}", temp, std::strerror(errno));
    return -1;
  }
  if (int e = LockFile(fd); e != 0) {
    error = fmt::format("cannot lock {}: {}", temp, std::strerror(e));
    ::close(fd);
    ::unlink(temp.c_str());
    return -1;
  }
  return fd;
}

bool CopyDatabase(sqlite3* from, sqlite3* to, std::string& error) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (!backup) {
    error = sqlite3_errmsg(to);
    return false;
  }
  int rc = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) {
    error = sqlite3_errstr(rc);
    return false;
  }
  return true;
}

// Copies `from` into a fresh file at `target` through a temporary file renamed over it, so
// that a kill during the copy never leaves a half-written file. The copy is left in rollback
// journal mode: a reader of it then leaves no -wal or -shm behind. With `lockedFd` the copy
// is locked before it appears at `target`, and its locked descriptor is handed back there.
bool CopyToFile(sqlite3* from, const std::string& target, std::string& error, int* lockedFd = nullptr) {
  std::string temp = target + ".tmp";
  int fd = CreateLocked(temp, error);
  if (fd < 0) return false;
  sqlite3* out = OpenSaveFile(temp, error);
  bool ok = out && CopyDatabase(from, out, error) && ExecSql(out, "PRAGMA journal_mode=DELETE", &error);
  if (out) sqlite3_close(out);
  if (ok) {
    // A stale -wal beside the target would be replayed over the copy.
    ::unlink((target + "-wal").c_str());
    ::unlink((target + "-shm").c_str());
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
      error = fmt::format("cannot rename the copy: {}", std::strerror(errno));
      ok = false;
    }
  }
  if (!ok) ::unlink(temp.c_str());
  if (ok && lockedFd)
    *lockedFd = fd;
  else
    ::close(fd);
  return ok;
}

// Puts a new empty file, locked before it appears, at `target` in place of what is there.
bool FreshFile(const std::string& target, std::string& error, int& lockedFd) {
  std::string temp = target + ".tmp";
  int fd = CreateLocked(temp, error);
  if (fd < 0) return false;
  ::unlink((target + "-wal").c_str());
  ::unlink((target + "-shm").c_str());
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    error = fmt::format("cannot start a new save: {}", std::strerror(errno));
    ::unlink(temp.c_str());
    ::close(fd);
    return false;
  }
  lockedFd = fd;
  return true;
}

// How many entries the file holds; -1 when it cannot be read.
long long CountEntries(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  long long n = -1;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    n = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return n;
}

void WriteBackup(sqlite3* db, const std::string& backupPath) {
  std::string error;
  if (!CopyToFile(db, backupPath, error))
    Log::Warning(fmt::format("save: cannot write the backup {}: {}", backupPath, error));
}

// A file name as an SQLite URI path.
std::string UriPath(const std::string& path) {
  std::string out = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#')
      out += fmt::format("%{:02x}", static_cast<unsigned char>(c));
    else
      out += c;
  }
  return out;
}

// Opens a file for reading only. `immutable` reads the file alone (no -wal, no -shm, no
// lock), for a backup, which never has a -wal, and for a save on a disk with no room.
sqlite3* OpenForReading(const std::string& path, bool immutable, std::string& error) {
  // SQLite would block opening a FIFO: only a regular file is opened at all.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = ::lstat(path.c_str(), &st) != 0 ? std::strerror(errno) : std::string("it is not a regular file");
    return nullptr;
  }
  sqlite3* db = nullptr;
  std::string uri = UriPath(path) + (immutable ? "?mode=ro&immutable=1" : "?mode=ro");
  int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  GuardConnection(db);
  return db;
}

// Makes an existing file private: it may predate the rule, or have been copied in.
void MakePrivate(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
    ::chmod(path.c_str(), st.st_mode & 0700);
}

}  // namespace

SqlitePreferences::SqlitePreferences(std::string path, bool backupAside)
    : path_(std::move(path)), backupAside_(backupAside) {
  Open();
}

SqlitePreferences::~SqlitePreferences() {
  Flush();
  AwaitBackup();
  CloseDatabase();
  // After the connection: closing the locked descriptor drops nothing of SQLite's then.
  if (lockFd_ >= 0) ::close(lockFd_);
}

void SqlitePreferences::AwaitBackup() {
  if (backup_.joinable()) backup_.join();
}

void SqlitePreferences::CloseDatabase() {
  AwaitBackup();
  for (sqlite3_stmt** s : {&upsert_, &begin_, &commit_, &rollback_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  sqlite3_close(db_);
  db_ = nullptr;
}

SaveLock SqlitePreferences::TakeLock(std::string& error) {
  // The lock is on the save itself, so a hard link or a second name of it finds it taken.
  // The file at the path can be replaced while it is taken (a repair renames a new file
  // over it): the lock counts only when the locked file is still the one at the path.
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat st {};
    const bool exists = ::lstat(path_.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
      error = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
      return SaveLock::NotAFile;
    }
    int fd = exists ? ::open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)
                    : ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A save that cannot be written (a read-only disk) is still locked, to be read.
    if (fd < 0 && exists && (errno == EACCES || errno == EROFS || errno == EPERM))
      fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
      if (errno == EEXIST || (exists && errno == ENOENT)) continue;  // replaced meanwhile
      error = std::strerror(errno);
      return SaveLock::NoFile;
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      error = "it is not a regular file";
      Park(fd);
      return SaveLock::NotAFile;
    }
    if (int e = LockFile(fd); e != 0) {
      // Another game (or another store of this process) holds it: this descriptor is kept,
      // as closing it could drop that store's record locks.
      Park(fd);
      if (e == EWOULDBLOCK) return SaveLock::InUse;
      error = fmt::format("the save cannot be locked: {}", std::strerror(e));
      return SaveLock::Refused;
    }
    struct stat now {};
    if (::stat(path_.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
      lockFd_ = fd;
      return SaveLock::Taken;
    }
    Park(fd);
  }
  return SaveLock::InUse;  // the file keeps being replaced: another game is repairing it
}

void SqlitePreferences::AdoptLock(int fd) {
  // The file this replaces is no longer at the path and no connection is open on it.
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = fd;
}

bool SqlitePreferences::OpenReadOnly(std::string& error) {
  ValueMap loaded;
  for (bool immutable : {false, true}) {
    std::string why;
    sqlite3* db = OpenForReading(path_, immutable, why);
    Check c = db ? Inspect(db, loaded, why) : Check::Unusable;
    sqlite3_close(db);
    if (c == Check::Good || c == Check::NeedsTable) {
      values_ = std::move(loaded);
      return true;
    }
    if (!why.empty()) error = why;
  }
  return false;
}

// What the open found, with what the later steps need of it: the save's values and the
// reasons, and the backup's connection when a repair may copy it into place.
struct SqlitePreferences::Survey {
  SaveFindings found;
  ValueMap loaded;
  std::string error;
  sqlite3* backup = nullptr;
  std::string backupProblem;
};

// Inspect, decide, act. The first takes the lock (which creates an empty save where there
// is none), makes the files private and opens the save, but moves, copies and writes
// nothing; the second is a pure function of what was found; the last does it.
void SqlitePreferences::Open() {
  Survey survey;
  InspectFiles(survey);
  Act(SaveOpenPlan::Decide(survey.found), survey);
  sqlite3_close(survey.backup);
}

void SqlitePreferences::InspectFiles(Survey& survey) {
  std::string& error = survey.error;
  SaveFindings& found = survey.found;
  found.existed = Exists(path_);
  found.lock = TakeLock(error);
  if (found.lock != SaveLock::Taken) return;
  for (const char* suffix : {"", "-wal", "-shm", ".bak"}) MakePrivate(path_ + suffix);
  db_ = OpenSaveFile(path_, error);
  found.save = db_ ? Inspect(db_, survey.loaded, error) : Check::Unusable;
  found.saveHoldsEntries = !survey.loaded.empty();
  if (found.save == Check::Unusable) {
    report_.noRoom = db_ && IsNoRoom(db_, sqlite3_extended_errcode(db_));
    CloseDatabase();
    return;
  }
  if ((found.save == Check::NeedsTable || (found.save == Check::Good && survey.loaded.empty())) &&
      Exists(backupPath())) {
    std::string why;
    ValueMap inBackup;
    sqlite3* backup = OpenForReading(backupPath(), true, why);
    found.backupHoldsGame = backup && Inspect(backup, inBackup, why) == Check::Good && !inBackup.empty();
    sqlite3_close(backup);
  }
  if (found.save == Check::Damaged || found.backupHoldsGame) {
    // The last good backup, checked like the save itself, to be copied into place whole.
    found.backupExists = Exists(backupPath());
    if (found.backupExists) {
      ValueMap inBackup;
      survey.backup = OpenForReading(backupPath(), true, survey.backupProblem);
      found.backup = survey.backup ? Inspect(survey.backup, inBackup, survey.backupProblem) : Check::Unusable;
    }
  }
}

void SqlitePreferences::Refuse(const SaveOpenPlan& plan, const std::string& error) {
  report_.outcome = plan.outcome;
  if (plan.step == SaveOpenPlan::Step::InUse) {
    report_.problem = error.empty() ? "the save is in use by another game" : error;
    Log::Warning(fmt::format("save: {}: {}; progress is kept in memory only", path_, report_.problem));
    return;
  }
  report_.problem = error;
  Log::Warning(fmt::format("save: cannot open {}: {}; progress is kept in memory only", path_, error));
}

void SqlitePreferences::Act(const SaveOpenPlan& plan, Survey& survey) {
  std::string& error = survey.error;
  switch (plan.step) {
    case SaveOpenPlan::Step::InUse:
    case SaveOpenPlan::Step::Unavailable:
      Refuse(plan, error);
      return;
    case SaveOpenPlan::Step::ReadOnly:
      report_.problem = error;
      if (OpenReadOnly(error)) {
        report_.outcome = Outcome::ReadOnly;
        readOnly_ = true;
        failure_ = report_.problem;
        Log::Warning(
            fmt::format("save: cannot write {} ({}); it was read, and progress is not kept until it can be "
                        "written again",
                        path_, report_.problem));
        return;
      }
      report_.outcome = Outcome::Unavailable;
      Log::Warning(fmt::format("save: cannot open {}: {}; progress is kept in memory only", path_, error));
      return;
    case SaveOpenPlan::Step::Use:
      report_.outcome = plan.outcome;
      Finish(survey.found.save, survey.loaded, error);
      return;
    case SaveOpenPlan::Step::Repair:
      if (plan.emptyDamage) error = survey.found.existed ? "the save is empty" : "the save is missing";
      Repair(plan, survey);
      return;
  }
}

void SqlitePreferences::Repair(const SaveOpenPlan& plan, Survey& survey) {
  std::string& error = survey.error;
  ValueMap& loaded = survey.loaded;
  report_.problem = error;
  CloseDatabase();
  // The damaged file stays at the path (and locked) until its replacement, locked before
  // it appears, is renamed over it.
  bool linked = false;
  if (plan.moveSaveAside) {
    report_.damagedPath = MoveAside(path_, true, &linked);
    if (report_.damagedPath.empty()) {
      report_.outcome = Outcome::Unavailable;
      Log::Warning(fmt::format("save: {} is damaged ({}) and cannot be moved aside; progress is kept in memory only",
                               path_, error));
      return;
    }
  }
  std::string bak = backupPath();
  std::string& backupProblem = survey.backupProblem;
  bool restored = false;
  if (plan.restoreBackup) {
    int fd = -1;
    restored = CopyToFile(survey.backup, path_, backupProblem, &fd);
    if (restored) AdoptLock(fd);
  }
  sqlite3_close(survey.backup);
  survey.backup = nullptr;
  if (plan.moveBackupAside) report_.damagedBackupPath = MoveAside(bak);
  if (plan.emptyDamage && !restored) {
    // Leave both files as they are: the backup still holds the game for the next start.
    report_.outcome = Outcome::Unavailable;
    Log::Warning(
        fmt::format("save: {} ({}) and the backup {} cannot be copied into place: {}; progress is kept in "
                    "memory only",
                    path_, report_.problem, bak, backupProblem));
    return;
  }
  int fresh = -1;
  if (!restored && FreshFile(path_, error, fresh)) AdoptLock(fresh);
  // A damaged file that nothing replaced is not played: only its second name keeps it.
  if (!restored && fresh < 0 && linked) ::unlink(path_.c_str());
  db_ = restored || fresh >= 0 ? OpenSaveFile(path_, error) : nullptr;
  Check check = db_ ? Inspect(db_, loaded, error) : Check::Unusable;
  if (check != Check::Good && check != Check::NeedsTable) {
    report_.outcome = Outcome::Unavailable;
    Log::Warning(fmt::format("save: {} was damaged ({}), moved to {}; a new save cannot be started: {}", path_,
                             report_.problem, report_.damagedPath, error));
    CloseDatabase();
    return;
  }
  if (restored) {
    report_.outcome = Outcome::RestoredFromBackup;
    Log::Warning(fmt::format("save: {} is damaged ({}); {} and restored the backup {}", path_, report_.problem,
                             plan.emptyDamage ? "replaced it" : fmt::format("moved it to {}", report_.damagedPath),
                             bak));
  } else {
    report_.outcome = Outcome::StartedEmpty;
    loaded.clear();
    std::string why =
        !report_.damagedBackupPath.empty()
            ? fmt::format("the backup was damaged too ({}), moved it to {}", backupProblem, report_.damagedBackupPath)
        : backupProblem.empty() ? std::string("there is no backup")
                                : fmt::format("the backup cannot be read ({})", backupProblem);
    Log::Warning(fmt::format("save: {} is damaged ({}); moved it to {}; {}; starting a new save", path_,
                             report_.problem, report_.damagedPath, why));
  }
  Finish(check, loaded, error);
}

void SqlitePreferences::Finish(Check check, ValueMap& loaded, std::string& error) {
  if (!ApplySaveOptions(db_, error) || (check == Check::NeedsTable && !CreateTable(error)) || !PrepareStatements()) {
    if (error.empty()) error = sqlite3_errmsg(db_);
    const bool noRoom = IsNoRoom(db_, sqlite3_extended_errcode(db_));
    CloseDatabase();
    report_.problem = error;
    // The values were read, or there are none yet; only writing fails: play on them
    // read-only, and write the save once it can be written (a full disk that has room again).
    if ((check == Check::Good || noRoom) && Exists(path_)) {
      report_.noRoom = noRoom;
      report_.outcome = Outcome::ReadOnly;
      readOnly_ = true;
      failure_ = error;
      values_ = std::move(loaded);
      Log::Warning(
          fmt::format("save: cannot write {} ({}); it was read, and progress is not kept until it can be "
                      "written again",
                      path_, error));
      return;
    }
    report_.outcome = Outcome::Unavailable;
    Log::Warning(fmt::format("save: cannot use {}: {}; progress is kept in memory only", path_, error));
  }
  values_ = std::move(loaded);
  if (report_.outcome == Outcome::Loaded && !values_.empty()) {
    // A save that lost most of its entries beside a backup that has them (a hand edit, a
    // foreign program) does not replace that backup: it may be all that is left of the game.
    std::string why;
    sqlite3* backup = Exists(backupPath()) ? OpenForReading(backupPath(), true, why) : nullptr;
    long long inBackup = backup ? CountEntries(backup) : -1;
    sqlite3_close(backup);
    if (inBackup > 0 && static_cast<long long>(values_.size()) * 2 < inBackup)
      Log::Warning(
          fmt::format("save: {} holds {} entries, fewer than half of the {} in its backup; the backup {} is "
                      "kept as it is",
                      path_, values_.size(), inBackup, backupPath()));
    else if (backupAside_)
      // Only this thread reads the connection until AwaitBackup: nothing else uses it before
      // the first commit, which waits first.
      backup_ = std::thread([db = db_, path = backupPath()] { WriteBackup(db, path); });
    else
      WriteBackup(db_, backupPath());
  }
}

bool SqlitePreferences::CreateTable(std::string& error) {
  int rc =
      sqlite3_exec(db_, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, ivalue INTEGER, svalue TEXT)",
                   nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) error = WriteFailure(db_, rc);
  return rc == SQLITE_OK;
}

bool SqlitePreferences::Reopen() {
  std::string error;
  ValueMap onDisk;
  db_ = OpenSaveFile(path_, error);
  Check c = db_ ? Inspect(db_, onDisk, error) : Check::Unusable;
  if ((c != Check::Good && c != Check::NeedsTable) || !ApplySaveOptions(db_, error) ||
      (c == Check::NeedsTable && !CreateTable(error)) || !PrepareStatements()) {
    CloseDatabase();
    return false;
  }
  readOnly_ = false;
  // What was read may predate the file's -wal; write every value so the file holds this game.
  for (auto& [key, value] : values_) MarkDirty(key, value);
  Log::Info(fmt::format("save: {} can be written again", path_));
  return true;
}

bool SqlitePreferences::PrepareStatements() {
  auto prepare = [this](const char* sql, sqlite3_stmt** out) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
  };
  return prepare(
             "INSERT INTO prefs(key, kind, ivalue, svalue) VALUES(?1, ?2, ?3, ?4) "
             "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ivalue = excluded.ivalue, "
             "svalue = excluded.svalue",
             &upsert_) &&
         prepare("BEGIN IMMEDIATE", &begin_) && prepare("COMMIT", &commit_) && prepare("ROLLBACK", &rollback_);
}

void SqlitePreferences::Tick(double realNow) {
  if (dirty_.empty()) return;
  // A clock that went back counts as due rather than stalling the saves.
  if (attempted_ && realNow - lastAttempt_ < kCommitInterval && realNow >= lastAttempt_) return;
  attempted_ = true;
  lastAttempt_ = realNow;
  Commit();
}

void SqlitePreferences::Flush() {
  Commit();
}

bool SqlitePreferences::FlushFor(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!Commit()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

bool SqlitePreferences::Commit() {
  if (dirty_.empty()) return true;
  AwaitBackup();
  if (readOnly_ && !Reopen()) return false;
  if (!db_) return false;
  auto run = [](sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc;
  };
  int rc = run(begin_);
  for (auto it = dirty_.begin(); rc == SQLITE_DONE && it != dirty_.end(); ++it) {
    const std::string& key = it->first;
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&it->second)) {
      sqlite3_bind_int(upsert_, 2, kKindInt);
      sqlite3_bind_int(upsert_, 3, *i);
      sqlite3_bind_null(upsert_, 4);
    } else {
      const std::string& s = std::get<std::string>(it->second);
      sqlite3_bind_int(upsert_, 2, kKindString);
      sqlite3_bind_null(upsert_, 3);
      sqlite3_bind_text(upsert_, 4, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    rc = run(upsert_);
  }
  sqlite3_clear_bindings(upsert_);
  if (rc == SQLITE_DONE) rc = run(commit_);
  if (rc != SQLITE_DONE) {
    std::string message = sqlite3_errmsg(db_);
    // SQLite may have rolled back already (a full disk does); otherwise undo the whole save.
    if (!sqlite3_get_autocommit(db_)) run(rollback_);
    failure_ = message;
    if (!failing_) {
      Log::Warning(fmt::format("save: cannot write {} ({}); keeping {} changed entries and retrying", path_, message,
                               dirty_.size()));
    }
    failing_ = true;
    return false;
  }
  if (failing_) Log::Info(fmt::format("save: writing {} works again", path_));
  failing_ = false;
  ClearDirty();
  ++commits_;
  return true;
}

}  // namespace engine
