#pragma once

#include <cstdint>
#include <string>

#include "engine/Preferences.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The preferences store on one SQLite file (WAL, synchronous=NORMAL). Schema:
//   prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, ivalue INTEGER, svalue TEXT)
//   kind 0: an integer in ivalue (svalue NULL); kind 1: a text in svalue (ivalue NULL).
// Every key is loaded at open. Changed keys are committed in one transaction at most every
// kCommitInterval of real time, at Flush and at destruction; a failed commit is rolled back,
// keeps its keys changed and is tried again at the next interval.
// At open the file is checked; a damaged one is moved aside and the last good backup
// (`<file>.bak`, refreshed after every good open) is restored, or the store starts empty.
class SqlitePreferences : public PreferencesStore {
 public:
  static constexpr double kCommitInterval = 0.25;

  enum class Outcome {
    Fresh,               // no save yet (or an empty file): a new game
    Loaded,              // the save passed its check and was loaded
    RestoredFromBackup,  // the save was damaged; the last good backup was loaded
    StartedEmpty,        // the save was damaged and no usable backup exists
    Unavailable,         // the file cannot be opened or moved aside: values stay in memory only
  };
  struct OpenReport {
    Outcome outcome = Outcome::Fresh;
    std::string damagedPath;        // where a damaged save now lies, or empty
    std::string damagedBackupPath;  // where a damaged backup now lies, or empty
    std::string problem;            // what was wrong, for the log and the player
  };

  explicit SqlitePreferences(std::string path);
  ~SqlitePreferences() override;
  SqlitePreferences(const SqlitePreferences&) = delete;
  SqlitePreferences& operator=(const SqlitePreferences&) = delete;

  void Tick(double realNow) override;
  void Flush() override;

  const OpenReport& openReport() const { return report_; }
  const std::string& path() const { return path_; }
  std::string backupPath() const { return path_ + ".bak"; }
  bool HasUncommitted() const { return !dirty_.empty(); }
  // Transactions committed by this instance.
  int commitCount() const { return commits_; }
  // The connection, for diagnostics and tests; null when Unavailable.
  sqlite3* handle() const { return db_; }

 private:
  void Open();
  bool PrepareStatements();
  bool Commit();
  void CloseDatabase();

  std::string path_;
  OpenReport report_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  double lastAttempt_ = 0;
  bool attempted_ = false;
  bool failing_ = false;
  int commits_ = 0;
};

}  // namespace engine
