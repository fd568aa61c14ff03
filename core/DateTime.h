#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// year, month, day, hour, minute, second
using DateTimeRecord = std::array<int, 6>;

// The clock's calendar arithmetic and the texts built on it. Pure functions, so the
// clock component and its callers share one tested implementation.
class DateTime {
 public:
  // The six values joined by "," without leading zeros.
  static std::string Text(const DateTimeRecord& r);
  // year*10^10 + month*10^8 + day*10^6 + hour*10^4 + minute*100 + second; records are
  // ordered by it. The year is clamped so that the sum stays inside 64 bits.
  static std::int64_t Number(const DateTimeRecord& r);
  // Days of a month on the clock's calendar: no leap years, 30 for any odd value.
  static int MonthLength(int month);
  // year*365 + the days of the months before `month` + day, in 64 bits.
  static std::int64_t DayNumber(const DateTimeRecord& r);
  // `base` plus `seconds` (never negative), each unit carrying at most once.
  static DateTimeRecord AddSeconds(const DateTimeRecord& base, int seconds);
  // Seconds from `now` to `end`, negative once the end has passed.
  static std::int64_t SecondsUntil(const DateTimeRecord& now, const DateTimeRecord& end);

  // Writes hours, minutes and seconds of `seconds` into [3], [4], [5]; [0]..[2] stay.
  static void SplitRemaining(std::int64_t seconds, DateTimeRecord& remaining);
  static std::int64_t RemainingSeconds(const DateTimeRecord& remaining);
  // One cash per started 300 s; nothing for a time that has run out.
  static std::int64_t SkipPrice(std::int64_t seconds);
  // "1<size=26>h</size> 5<size=26>m</size> 9<size=26>s</size>"
  static std::string RemainingLabel(std::int64_t hours, std::int64_t minutes, std::int64_t seconds);
  // The same into `buf`, without the heap (for texts redrawn every frame).
  using LabelBuffer = std::array<char, 128>;
  static std::string_view RemainingLabel(LabelBuffer& buf, std::int64_t hours, std::int64_t minutes,
                                         std::int64_t seconds);

  struct ReplyParse {
    int parts = 0;            // parts the reply split into
    int written = 0;          // elements of the record that took a value
    bool clean = true;        // exactly six parts, each an integer
    bool outOfRange = false;  // an integer part names no month, day, hour, minute or second
  };
  // Splits a clock reply at "/", " " and ":" and writes part i into element i (i < 6)
  // where the part is a decimal integer; other elements keep their value. A reply with an
  // integer that names no moment (month 13, 31 April, 29 February of a common year, hour
  // 24, minute or second 60) writes nothing. Any year is taken.
  static ReplyParse ParseReply(std::string_view body, DateTimeRecord& server);
  // Whether the elements of `r` that a reply gave lie in their ranges.
  static bool ReplyInRange(const DateTimeRecord& r, const std::array<bool, 6>& given);
  // The days of a month of the civil calendar, with its leap years (1 <= month <= 12).
  static int CalendarMonthLength(int year, int month);
  // A decimal integer with an optional sign, white space around it ignored, in int range
  // (engine::ParseInteger's padded form); `value` is untouched when the text is not one.
  static bool ParseInt(std::string_view text, int& value);
  // Exactly six comma-separated integers.
  static bool IsRecordText(std::string_view text);
  // Parses a record text; false (and `r` untouched) when it is not one.
  static bool ParseRecordText(std::string_view text, DateTimeRecord& r);
};
