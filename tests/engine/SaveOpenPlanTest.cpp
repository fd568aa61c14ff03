// What the save store does at open with what it found, without any file: the lock, the
// save's check, and the backup's where a repair may use it.
#include <gtest/gtest.h>

#include <string>

#include "engine/SaveOpenPlan.h"

using engine::FileCheck;
using engine::SaveFindings;
using engine::SaveLock;
using engine::SaveOpenPlan;
using Outcome = engine::SqlitePreferences::Outcome;
using Step = SaveOpenPlan::Step;

namespace {

struct Case {
  const char* name;
  SaveFindings found;
  Step step;
  Outcome outcome;
  bool emptyDamage = false;
  bool moveSaveAside = false;
  bool restoreBackup = false;
  bool moveBackupAside = false;
};

// Findings with the lock taken and a save that existed.
SaveFindings Found(FileCheck save, bool entries = true) {
  SaveFindings f;
  f.lock = SaveLock::Taken;
  f.existed = true;
  f.save = save;
  f.saveHoldsEntries = entries;
  return f;
}
SaveFindings Locked(SaveLock lock) {
  SaveFindings f = Found(FileCheck::Good);
  f.lock = lock;
  return f;
}
SaveFindings Missing(FileCheck save) {
  SaveFindings f = Found(save, false);
  f.existed = false;
  return f;
}
SaveFindings WithBackup(SaveFindings f, FileCheck backup, bool holdsGame = false) {
  f.backupExists = true;
  f.backup = backup;
  f.backupHoldsGame = holdsGame;
  return f;
}

TEST(SaveOpenPlanTest, DecidesEveryOutcomeFromWhatWasFound) {
  const Case cases[] = {
      // The lock decides before any file is looked at, whatever the save holds.
      {"in use", Locked(SaveLock::InUse), Step::InUse, Outcome::InUse},
      {"lock refused", Locked(SaveLock::Refused), Step::InUse, Outcome::InUse},
      {"a folder", Locked(SaveLock::NotAFile), Step::Unavailable, Outcome::Unavailable},
      {"cannot create", Locked(SaveLock::NoFile), Step::Unavailable, Outcome::Unavailable},
      {"in use beside a damaged save",
       [] {
         SaveFindings f = Found(FileCheck::Damaged);
         f.lock = SaveLock::InUse;
         return f;
       }(),
       Step::InUse, Outcome::InUse},
      // A save that cannot be used is read read-only only when it was there.
      {"unusable save", Found(FileCheck::Unusable), Step::ReadOnly, Outcome::ReadOnly},
      {"unusable new file", Missing(FileCheck::Unusable), Step::Unavailable, Outcome::Unavailable},
      // Played as it is.
      {"a game", Found(FileCheck::Good), Step::Use, Outcome::Loaded},
      {"an empty table", Found(FileCheck::Good, false), Step::Use, Outcome::Loaded},
      {"no table yet", Found(FileCheck::NeedsTable, false), Step::Use, Outcome::Fresh},
      {"new file", Missing(FileCheck::NeedsTable), Step::Use, Outcome::Fresh},
      {"a game beside a backup", WithBackup(Found(FileCheck::Good), FileCheck::Good, true), Step::Use, Outcome::Loaded},
      // Nothing in the save while the backup holds the game: the backup replaces it in place.
      {"empty save, game in backup", WithBackup(Found(FileCheck::Good, false), FileCheck::Good, true), Step::Repair,
       Outcome::RestoredFromBackup, true, false, true, false},
      {"missing save, game in backup", WithBackup(Missing(FileCheck::NeedsTable), FileCheck::Good, true), Step::Repair,
       Outcome::RestoredFromBackup, true, false, true, false},
      {"empty save, backup damaged on its second look",
       WithBackup(Found(FileCheck::NeedsTable, false), FileCheck::Damaged, true), Step::Repair, Outcome::Unavailable,
       true, false, false, true},
      {"empty save, backup unreadable on its second look",
       WithBackup(Found(FileCheck::NeedsTable, false), FileCheck::Unusable, true), Step::Repair, Outcome::Unavailable,
       true, false, false, false},
      // Damage: moved aside, then the backup or a new save.
      {"damaged, no backup", Found(FileCheck::Damaged), Step::Repair, Outcome::StartedEmpty, false, true, false, false},
      {"damaged, good backup", WithBackup(Found(FileCheck::Damaged), FileCheck::Good), Step::Repair,
       Outcome::RestoredFromBackup, false, true, true, false},
      {"damaged, backup with no table", WithBackup(Found(FileCheck::Damaged), FileCheck::NeedsTable), Step::Repair,
       Outcome::RestoredFromBackup, false, true, true, false},
      {"damaged, damaged backup", WithBackup(Found(FileCheck::Damaged), FileCheck::Damaged), Step::Repair,
       Outcome::StartedEmpty, false, true, false, true},
      {"damaged, unreadable backup", WithBackup(Found(FileCheck::Damaged), FileCheck::Unusable), Step::Repair,
       Outcome::StartedEmpty, false, true, false, false},
      {"damaged, a backup's check without the backup",
       [] {
         SaveFindings f = Found(FileCheck::Damaged);
         f.backup = FileCheck::Good;
         return f;
       }(),
       Step::Repair, Outcome::StartedEmpty, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SaveOpenPlan plan = SaveOpenPlan::Decide(c.found);
    EXPECT_EQ(plan.step, c.step);
    EXPECT_EQ(plan.outcome, c.outcome);
    EXPECT_EQ(plan.emptyDamage, c.emptyDamage);
    EXPECT_EQ(plan.moveSaveAside, c.moveSaveAside);
    EXPECT_EQ(plan.restoreBackup, c.restoreBackup);
    EXPECT_EQ(plan.moveBackupAside, c.moveBackupAside);
  }
}

}  // namespace
