#include "engine/SaveOpenPlan.h"

namespace engine {

SaveOpenPlan SaveOpenPlan::Decide(const SaveFindings& found) {
  using Outcome = SqlitePreferences::Outcome;
  SaveOpenPlan plan;
  switch (found.lock) {
    case SaveLock::Taken:
      break;
    case SaveLock::InUse:
    case SaveLock::Refused:
      plan.step = Step::InUse;
      plan.outcome = Outcome::InUse;
      return plan;
    case SaveLock::NotAFile:
    case SaveLock::NoFile:
      plan.step = Step::Unavailable;
      plan.outcome = Outcome::Unavailable;
      return plan;
  }
  if (found.save == FileCheck::Unusable) {
    plan.step = found.existed ? Step::ReadOnly : Step::Unavailable;
    plan.outcome = found.existed ? Outcome::ReadOnly : Outcome::Unavailable;
    return plan;
  }
  // A save that holds nothing beside a backup that holds the game is what a kill during a
  // repair leaves: it is damage.
  const bool holdsNothing =
      found.save == FileCheck::NeedsTable || (found.save == FileCheck::Good && !found.saveHoldsEntries);
  plan.emptyDamage = holdsNothing && found.backupHoldsGame;
  if (found.save != FileCheck::Damaged && !plan.emptyDamage) {
    plan.step = Step::Use;
    plan.outcome = found.save == FileCheck::NeedsTable ? Outcome::Fresh : Outcome::Loaded;
    return plan;
  }
  plan.step = Step::Repair;
  plan.moveSaveAside = !plan.emptyDamage;
  plan.restoreBackup = found.backupExists && (found.backup == FileCheck::Good || found.backup == FileCheck::NeedsTable);
  plan.moveBackupAside = found.backupExists && found.backup == FileCheck::Damaged;
  if (plan.restoreBackup) {
    plan.outcome = Outcome::RestoredFromBackup;
  } else if (plan.emptyDamage) {
    // Both files stay as they are: the backup still holds the game for the next start.
    plan.outcome = Outcome::Unavailable;
  } else {
    plan.outcome = Outcome::StartedEmpty;
  }
  return plan;
}

}  // namespace engine
