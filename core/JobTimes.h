#pragma once

#include <functional>
#include <string>

#include "core/DateTime.h"
#include "core/PanelParts.h"

namespace engine {
class GameObject;
class Slider;
class Text;
}  // namespace engine
class Database;

// What the factory sites show and pay of their running jobs, against the clock's `now`.
class JobTimes {
 public:
  // `end` = `now` plus `seconds`; its record text.
  static std::string EndFromNow(const DateTimeRecord& now, int seconds, DateTimeRecord& end);
  // `end` moved on by `seconds`; its record text.
  static std::string EndMovedOn(int seconds, DateTimeRecord& end);
  static void CompareTime(const DateTimeRecord& now, int work, const DateTimeRecord& completion,
                          const std::function<void()>& complete);

  static void TimeTexts2(const DateTimeRecord& now, int work, const DateTimeRecord& completion,
                         DateTimeRecord& remaining);
  static void TimeTexts1(int work, DateTimeRecord& remaining, engine::Text* timetext);
  // The bar of a job of `timeValue` seconds: full at the start, empty when done.
  static void ShowRemaining(engine::Slider* slider, int timeValue, const DateTimeRecord& remaining);
  static void CashText(engine::Text* text, const DateTimeRecord& remaining);
  // Ends the job now for its price in cash, or tells in `message` why not.
  static void TimeCash(const DateTimeRecord& now, Database* db, engine::GameObject* message,
                       const PanelParts<MessagePart>& messageParts, int work, int fcount, DateTimeRecord& completion,
                       const DateTimeRecord& remaining);

  // The label while nothing runs.
  static std::string ZeroText();
};
