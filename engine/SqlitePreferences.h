#pragma once

#include <cstdint>
#include <string>
#include <thread>

#include "engine/Preferences.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class SaveLock;
enum class FileCheck;
struct SaveOpenPlan;

// The preferences store on one SQLite file (WAL, synchronous=NORMAL). Schema:
//   prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, ivalue INTEGER, svalue TEXT)
//   kind 0: an integer in ivalue (svalue NULL); kind 1: a text in svalue (ivalue NULL).
// Every key is loaded at open. Changed keys are committed in one transaction at most every
// kCommitInterval of real time, at Flush and at destruction; a failed commit is rolled back,
// keeps its keys changed and is tried again at the next interval.
// At open the file is checked; a damaged one is moved aside and the last good backup
// (`<file>.bak`, refreshed after every good open) is restored, or the store starts empty.
// An empty or missing save beside a backup that holds a game is damage too, and a backup
// is never replaced by a save that holds no entries.
// The store holds an exclusive lock on the save file itself for its whole life (a file put
// in its place by a repair is locked before it appears), so a second game on the same save,
// by any of its names, finds it InUse. The save, its backup and companions are made 0600.
// The lock's descriptor is closed last: destroy the store after every other connection of
// this process to the same file (closing a descriptor drops the process's record locks).
class SqlitePreferences : public PreferencesStore {
 public:
  static constexpr double kCommitInterval = 0.25;

  enum class Outcome {
    Fresh,               // no save yet (or an empty file): a new game
    Loaded,              // the save passed its check and was loaded
    RestoredFromBackup,  // the save was damaged; the last good backup was loaded
    StartedEmpty,        // the save was damaged and no usable backup exists
    Unavailable,         // the file cannot be opened or moved aside: values stay in memory only
    ReadOnly,            // the save was read but cannot be written now (a full disk); retried
    InUse,               // another game holds the save, or it cannot be locked: memory only
  };
  struct OpenReport {
    Outcome outcome = Outcome::Fresh;
    std::string damagedPath;        // where a damaged save now lies, or empty
    std::string damagedBackupPath;  // where a damaged backup now lies, or empty
    std::string problem;            // what was wrong, for the log and the player
    bool noRoom = false;            // ReadOnly for want of space (a full disk), not a read-only disk
  };

  // With `backupAside`, the backup of a good save is written on a thread of its own while
  // the caller goes on (a window's start); the store waits for it before it writes, closes
  // or is destroyed, so no change reaches the save before the backup is whole.
  explicit SqlitePreferences(std::string path, bool backupAside = false);
  ~SqlitePreferences() override;
  SqlitePreferences(const SqlitePreferences&) = delete;
  SqlitePreferences& operator=(const SqlitePreferences&) = delete;

  void Tick(double realNow) override;
  void Flush() override;

  const OpenReport& openReport() const { return report_; }
  const std::string& path() const { return path_; }
  std::string backupPath() const { return path_ + ".bak"; }
  bool HasUncommitted() const { return !dirty_.empty(); }
  // True while changes cannot reach the file (a failing commit, or a save opened read-only).
  bool failing() const { return failing_ || readOnly_; }
  // Why the last write failed, for the player.
  const std::string& failure() const { return failure_; }
  // Commits, retrying for up to `seconds` of wall time; true when nothing is left unsaved.
  bool FlushFor(double seconds);
  // Transactions committed by this instance.
  int commitCount() const { return commits_; }
  // The connection, for diagnostics and tests; null when Unavailable.
  sqlite3* handle() const { return db_; }
  // Waits for a backup written aside; at once when there is none.
  void AwaitBackup();

 private:
  struct Survey;
  // Takes the lock and looks at the save and, where a repair may need it, the backup.
  void InspectFiles(Survey& survey);
  // Carries out the plan: moves aside, restores, creates, opens read-only, writes the backup.
  void Act(const SaveOpenPlan& plan, Survey& survey);
  void Refuse(const SaveOpenPlan& plan, const std::string& error);
  void Repair(const SaveOpenPlan& plan, Survey& survey);
  // Makes the open connection the store's: its options, table and statements, then the backup.
  void Finish(FileCheck check, ValueMap& loaded, std::string& error);
  void Open();
  SaveLock TakeLock(std::string& error);
  // Holds `fd`, the locked file now at the path, in place of the one it replaced.
  void AdoptLock(int fd);
  bool CreateTable(std::string& error);
  // Opens a save that cannot be written read-only, so the game plays on what it holds.
  bool OpenReadOnly(std::string& error);
  // Turns a read-only save writable again once the disk has room; true on success.
  bool Reopen();
  bool PrepareStatements();
  bool Commit();
  void CloseDatabase();

  std::string path_;
  bool backupAside_ = false;
  std::thread backup_;
  OpenReport report_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  double lastAttempt_ = 0;
  bool attempted_ = false;
  bool failing_ = false;
  bool readOnly_ = false;
  std::string failure_;
  int lockFd_ = -1;
  int commits_ = 0;
};

}  // namespace engine
