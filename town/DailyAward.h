#pragma once

#include <array>
#include <vector>

#include "core/DateTime.h"
#include "core/PanelParts.h"
#include "engine/Component.h"

namespace engine {
class GameObject;
}
class Database;
class GameManager;

// The attendance calendar: 28 daily rewards taken strictly in order, each claim locking
// the calendar for 24 hours of the internet clock; after day 28 a new cycle starts.
class DailyAward : public engine::ComponentOf<DailyAward> {
 public:
  static constexpr const char* kType = "DailyAward";
  static constexpr int kDays = 28;
  static constexpr int kLockSeconds = 86400;

  // A day button's children, by index.
  enum DayPart : std::size_t { kDayReward = 0, kDayTaken = 1 };

  struct Day {
    int itemId;  // 0 on a cash day
    int amount;  // units of the item, or cash
  };
  static const std::array<Day, kDays> kTable;

  DailyAward();

  GameManager* gm = nullptr;
  Database* db = nullptr;
  std::vector<engine::GameObject*> buttons;
  engine::GameObject* buttonPanel = nullptr;
  engine::GameObject* dailyPanel = nullptr;
  engine::GameObject* message = nullptr;
  DateTimeRecord completion{};
  // The calendar has opened itself once this run, for a day not yet claimed.
  bool openedOnce = false;

  void Start() override;
  void Wires(engine::WireCheck& check) const override;

  void Open();
  void Closes();
  void Click();
  void Complete();
  // One pass of the calendar task, then a wait of `delay` game seconds and a fresh task.
  void Updater(double delay);
  void UpdaterPass();

 private:
  PanelParts<MessagePart> messageParts_;  // resolved at start
  void Lock();
  void SetMark(int day, bool shown) const;
};
