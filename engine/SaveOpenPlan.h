#pragma once

#include "engine/SqlitePreferences.h"

namespace engine {

// The save's lock, as it was taken at open.
enum class SaveLock { Taken, InUse, Refused, NotAFile, NoFile };

// What a check of one file found: the game's data, a file with no prefs table yet, damage
// (SQLite's verdict on the content), or a file that cannot be used (I/O, permissions).
enum class FileCheck { Good, NeedsTable, Damaged, Unusable };

// What the store found at open, before it moved, copied or wrote any file.
struct SaveFindings {
  SaveLock lock = SaveLock::Taken;
  bool existed = false;                    // a file was at the path before the lock was taken
  FileCheck save = FileCheck::Unusable;    // the save's check
  bool saveHoldsEntries = false;           // a Good save holds at least one entry
  bool backupHoldsGame = false;            // beside a save that holds nothing: the backup has entries
  bool backupExists = false;               // a backup was looked at for a repair
  FileCheck backup = FileCheck::Unusable;  // its check, when it was looked at
};

// What to do with what was found, and the outcome when every step of it succeeds.
struct SaveOpenPlan {
  enum class Step {
    InUse,        // leave every file alone: memory only
    Unavailable,  // leave every file alone: memory only
    ReadOnly,     // the save cannot be used: read it read-only if it can be, else memory only
    Use,          // play on the save as it is
    Repair,       // replace the save: by the backup, or by a new empty file
  };
  Step step = Step::Unavailable;
  SqlitePreferences::Outcome outcome = SqlitePreferences::Outcome::Unavailable;
  bool emptyDamage = false;      // the save holds nothing while the backup holds the game
  bool moveSaveAside = false;    // the damaged save gets a second name first
  bool restoreBackup = false;    // the backup is copied into place
  bool moveBackupAside = false;  // the backup is damaged too

  // A pure function of what was found: no file is looked at.
  static SaveOpenPlan Decide(const SaveFindings& found);
};

}  // namespace engine
