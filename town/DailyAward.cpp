/*
 * Runs a reward calendar from two stored values: awardCount, the number of days claimed in this
 * cycle, and award, which is 1 while the calendar is locked. Click pays the row at awardCount,
 * locks and moves the count on. A repeating pass opens the panel once, checks the lock against the
 * clock, starts a new cycle and repaints the marks. Start must prepare the buttons, lock end and
 * count before it launches that pass.
 */
#include "town/DailyAward.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/Database.h"
#include "core/GameManager.h"
#include "core/JobTimes.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Wires.h"
#include "town/Money.h"

// The row index is awardCount before the claim: at 0 the reward is 5 units of item 1, at 3 it is 5
// cash.
const std::array<DailyAward::Day, DailyAward::kDays> DailyAward::kTable = {{
    {1, 5},  {3, 1},  {7, 1},  {0, 5},  {23, 1}, {22, 1}, {19, 1},  // days 1-7
    {13, 1}, {40, 1}, {39, 1}, {0, 10}, {43, 1}, {44, 1}, {45, 1},  // 8-14
    {17, 1}, {41, 1}, {39, 1}, {0, 15}, {43, 1}, {44, 1}, {46, 1},  // 15-21
    {18, 1}, {42, 1}, {39, 1}, {0, 20}, {43, 1}, {44, 1}, {47, 1},  // 22-28
}};

DailyAward::DailyAward() {
  Bind("Open", &DailyAward::Open);
  Bind("Closes", &DailyAward::Closes);
  Bind("Click", &DailyAward::Click);
}

void DailyAward::Start() {
  messageParts_.Resolve(message->GetChild(0), "DailyAward");
  buttons.assign(kDays, nullptr);
  for (int i = 0; i < kDays; ++i)
    buttons[static_cast<std::size_t>(i)] = buttonPanel->GetChild(static_cast<std::size_t>(i));
  if (buttonPanel->childCount() < kDays)
    engine::Log::Warning(fmt::format("calendar: the day panel has {} of 28 day buttons", buttonPanel->childCount()));
  completion = {};
  if (!DateTime::ParseRecordText(db->awardTime, completion))
    engine::Log::Warning(fmt::format(
        "calendar: stored lock end '{}' is not a date-time; the lock ends at the first clock reply", db->awardTime));
  if (db->awardCount < 0 || db->awardCount > kDays) {
    engine::Log::Warning(fmt::format("calendar: stored day count {} is outside 0..28; kept inside", db->awardCount));
    // A stored 30 becomes 28, which the pass later treats as a finished cycle.
    db->awardCount = std::clamp(db->awardCount, 0, kDays);
  }
  Updater(0.5);
}

void DailyAward::Wires(engine::WireCheck& check) const {
  check("gm", gm)("db", db)("buttonPanel", buttonPanel)("dailyPanel", dailyPanel)("message", message);
}

// Each run schedules the next with the same delay, so a further outside call would start a second
// chain beside the first.
void DailyAward::Updater(double delay) {
  UpdaterPass();
  engine().scheduler.After(
      delay, engine::Clock::Game, [this, delay] { Updater(delay); }, this, engine::Wake::WithOthers);
}

void DailyAward::SetMark(int day, bool shown) const {
  // An index out of range or a missing button gives null and the mark is skipped.
  engine::GameObject* b =
      day >= 0 && day < static_cast<int>(buttons.size()) ? buttons[static_cast<std::size_t>(day)] : nullptr;
  if (engine::GameObject* mark = b ? b->GetChild(kDayTaken) : nullptr) mark->SetActive(shown);
}

void DailyAward::UpdaterPass() {
  // Nothing opens, unlocks or repaints while play is not 1.
  if (db->play != 1) return;
  if (db->award == 0 && !openedOnce) {
    dailyPanel->SetActive(true);
    openedOnce = true;
  } else if (db->award == 1) {
    if (auto* clock = gameObject().GetComponent<TimeManager>())
      JobTimes::CompareTime(clock->server, db->award, completion, [this] { Complete(); });
  } else if (db->award == 0 && db->awardCount == kDays) {
    // The cycle restarts only once the lock of day 28 has ended, so the full calendar stays marked
    // until then. If the panel has not yet opened itself, that takes this pass and the reset waits
    // for the next.
    db->awardCount = 0;
    for (int d = 0; d < kDays; ++d) SetMark(d, false);
  }
  const int taken = std::clamp(db->awardCount, 0, kDays);
  // Marks follow the count, not the click: a count of 3 marks indexes 0 to 2, and a new claim
  // shows on the next pass.
  for (int d = 0; d < taken; ++d) SetMark(d, true);
}

void DailyAward::Lock() {
  // From here Click returns at once, until Complete sets award back to 0.
  db->award = 1;
  if (auto* clock = gameObject().GetComponent<TimeManager>())
    db->awardTime = JobTimes::EndFromNow(clock->server, kLockSeconds, completion);
}

void DailyAward::Click() {
  if (db->award == 1) return;
  const bool inTable = db->awardCount >= 0 && db->awardCount < kDays;
  const Day day = inTable ? kTable[static_cast<std::size_t>(db->awardCount)] : Day{0, 0};
  const bool itemDay = inTable && day.itemId != 0;
  // An item day needs warehouse room; when refused it takes no lock and keeps its count, so the
  // same reward remains claimable.
  if (itemDay && db->all < db->size && db->play == 1) {
    if (static_cast<std::size_t>(day.itemId) < gm->item.size())
      gm->item[static_cast<std::size_t>(day.itemId)] =
          AddCapped(gm->item[static_cast<std::size_t>(day.itemId)], day.amount);
    Lock();
    gm->ItemSave();
    db->awardCount += 1;
    return;
  }
  if (db->all >= db->size) ShowMessagePanel(message, messageParts_, "Not enough space");
  if (inTable && day.itemId == 0) {
    db->cash = AddCapped(db->cash, day.amount);
    Lock();
    db->awardCount += 1;
  }
}

// Only the lock is lifted; Click already advanced the count, so the next claim takes the following
// row.
void DailyAward::Complete() {
  db->award = 0;
}

void DailyAward::Open() {
  dailyPanel->SetActive(true);
}

void DailyAward::Closes() {
  if (dailyPanel->activeSelf()) dailyPanel->SetActive(false);
}
