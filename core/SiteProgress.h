#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/DateTime.h"

// One site slot's progress, the one place it is kept: the game reads and changes these
// fields, and the stored lists (`count`, `fcount`, `work`, `locks`, `goods`, `times`) are
// joined from them when the save is written.
struct SiteProgress {
  int queued = 0;                // jobs in the queue, the running one included (`count`)
  int finished = 0;              // finished units waiting to be collected (`fcount`)
  int working = 0;               // 1 while a job runs (`work`)
  int built = 0;                 // 1 once the site is built (`locks`)
  DateTimeRecord end{};          // end of the running job (`times`)
  std::array<int, 6> outputs{};  // 1 while output line k + 1 holds a unit (`goods`)

  bool operator==(const SiteProgress&) const = default;

  using Count = int SiteProgress::*;
  using Record = std::array<int, 6> SiteProgress::*;

  // "0,1,0": one field of every slot, joined by ",", into `out`'s room.
  static void JoinCounts(const std::vector<SiteProgress>& slots, Count field, std::string& out);
  // "0,0,0,0,0,0/2026,3,1,10,0,0": one record of every slot, joined by "/".
  static void JoinRecords(const std::vector<SiteProgress>& slots, Record field, std::string& out);
  // One field of every slot, as the driver's `state` prints it.
  static std::vector<int> Column(const std::vector<SiteProgress>& slots, Count field);
  static std::vector<std::string> RecordTexts(const std::vector<SiteProgress>& slots, Record field);
};
