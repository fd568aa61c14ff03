/*
 * Calculates with six-number time records and converts them to and from text. Adding seconds, day
 * numbers and differences share a calendar whose February has 28 days every year; only the check
 * of a clock reply knows leap years. For a countdown, SecondsUntil gives a span that
 * SplitRemaining breaks into the numbers a label shows. Nothing is kept between calls, and both
 * record parsers fill a copy first, so a refused text leaves the caller's record as it was.
 */
#include "core/DateTime.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "core/TextParts.h"
#include "engine/ParseInteger.h"

namespace {

// Holds a 64-bit result at the nearest int limit instead of letting the conversion change its
// value.
int Saturate(std::int64_t v) {
  return static_cast<int>(
      std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Days of the months 1..month-1; months past 12 count as 30 days each.
std::int64_t DaysBefore(int month) {
  static constexpr int kCum[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  if (month <= 1) return 0;
  // Month 3 reads kCum[2] = 59, the days of January and February. Month 13 reads the whole year,
  // 365, and month 14 continues below with 395.
  if (month <= 13) return kCum[month - 1];
  return 365 + std::int64_t{30} * (month - 13);
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::string DateTime::Text(const DateTimeRecord& r) {
  return fmt::format("{},{},{},{},{},{}", r[0], r[1], r[2], r[3], r[4], r[5]);
}

std::int64_t DateTime::Number(const DateTimeRecord& r) {
  // Beyond this the year term alone would leave the 64-bit range.
  constexpr std::int64_t kYearLimit = 800'000'000;
  const std::int64_t year = std::clamp<std::int64_t>(r[0], -kYearLimit, kYearLimit);
  // 2024,3,5,7,8,9 becomes 20240305070809. The order holds while month to second stay within two
  // digits; a larger value spills into the unit above it. The widening comes before each
  // multiplication, which would otherwise overflow an int.
  return year * 10'000'000'000LL + std::int64_t{r[1]} * 100'000'000LL + std::int64_t{r[2]} * 1'000'000LL +
         std::int64_t{r[3]} * 10'000LL + std::int64_t{r[4]} * 100LL + r[5];
}

int DateTime::MonthLength(int month) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 2:
      return 28;
    default:
      return 30;
  }
}

std::int64_t DateTime::DayNumber(const DateTimeRecord& r) {
  return std::int64_t{r[0]} * 365 + DaysBefore(r[1]) + r[2];
}

DateTimeRecord DateTime::AddSeconds(const DateTimeRecord& base, int seconds) {
  // A negative span counts as 0.
  const std::int64_t t = std::max(seconds, 0);
  int carry = 0;
  std::int64_t second = base[5] + (t % 3600) % 60;
  // With base and added part both at most 59, the sum with a carry is at most 119, so one
  // subtraction is enough. 2023,12,31,23,59,50 plus 15 s gives second 65, so 5, and the carry runs
  // through every unit to 2024,1,1,0,0,5.
  if (second > 59) second -= 60, carry = 1;
  std::int64_t minute = base[4] + (t % 3600) / 60 + carry;
  carry = 0;
  if (minute > 59) minute -= 60, carry = 1;
  std::int64_t hour = base[3] + (t % 86400) / 3600 + carry;
  carry = 0;
  if (hour > 23) hour -= 24, carry = 1;
  std::int64_t day = base[2] + t / 86400 + carry;
  carry = 0;
  const int length = MonthLength(base[1]);
  if (day > length) day -= length, carry = 1;
  std::int64_t month = std::int64_t{base[1]} + carry;
  carry = 0;
  if (month > 12) month -= 12, carry = 1;
  const std::int64_t year = std::int64_t{base[0]} + carry;
  return {Saturate(year), Saturate(month), Saturate(day), Saturate(hour), Saturate(minute), Saturate(second)};
}

std::int64_t DateTime::SecondsUntil(const DateTimeRecord& now, const DateTimeRecord& end) {
  // The differences are signed, so no borrowing is needed: from 2024,2,28,23,59,50 to
  // 2024,3,1,0,0,5 is 86400 - 82800 - 3540 - 45 = 15, as there is no 29 February here.
  return (DayNumber(end) - DayNumber(now)) * 86400 + (std::int64_t{end[3]} - now[3]) * 3600 +
         (std::int64_t{end[4]} - now[4]) * 60 + (std::int64_t{end[5]} - now[5]);
}

void DateTime::SplitRemaining(std::int64_t seconds, DateTimeRecord& remaining) {
  // Hours are not turned into days: 90061 s gives 25, 1, 1.
  remaining[3] = Saturate(seconds / 3600);
  remaining[4] = static_cast<int>((seconds % 3600) / 60);
  remaining[5] = static_cast<int>((seconds % 3600) % 60);
}

std::int64_t DateTime::RemainingSeconds(const DateTimeRecord& remaining) {
  return std::int64_t{remaining[3]} * 3600 + std::int64_t{remaining[4]} * 60 + remaining[5];
}

std::int64_t DateTime::SkipPrice(std::int64_t seconds) {
  if (seconds <= 0) return 0;
  // Rounds up: 300 s cost 1, 301 s cost 2.
  return seconds / 300 + (seconds % 300 > 0 ? 1 : 0);
}

std::string DateTime::RemainingLabel(std::int64_t hours, std::int64_t minutes, std::int64_t seconds) {
  LabelBuffer buf;
  // The copy is needed because the view points into the local buffer.
  return std::string(RemainingLabel(buf, hours, minutes, seconds));
}

std::string_view DateTime::RemainingLabel(LabelBuffer& buf, std::int64_t hours, std::int64_t minutes,
                                          std::int64_t seconds) {
  const auto end = fmt::format_to_n(
      buf.data(), buf.size(), "{}<size=26>h</size> {}<size=26>m</size> {}<size=26>s</size>", hours, minutes, seconds);
  // end.size is the length of the full text even when it was cut, so it is limited to what the
  // buffer holds.
  return {buf.data(), end.size < buf.size() ? end.size : buf.size()};
}

bool DateTime::ParseInt(std::string_view text, int& value) {
  return engine::ParseInteger(text, value, engine::IntegerText::Padded);
}

DateTime::ReplyParse DateTime::ParseReply(std::string_view body, DateTimeRecord& server) {
  ReplyParse result;
  // Starting from the old record lets elements without an integer keep their value.
  DateTimeRecord reply = server;
  std::array<bool, 6> given{};
  ForEachPart(body, "/ :", [&](std::string_view part) {
    // Counted for a part that is no integer too, so the parts after it keep their places. Parts
    // past the sixth are counted but not stored.
    const int index = result.parts++;
    int v = 0;
    if (ParseInt(part, v)) {
      if (index < 6) {
        reply[index] = v;
        given[index] = true;
        ++result.written;
      }
    } else {
      result.clean = false;
    }
  });
  if (result.parts != 6) result.clean = false;
  // 2024/2/30 10:00:00 has six integers, but that February ends at 29, so nothing is written.
  if (!ReplyInRange(reply, given)) {
    result.outOfRange = true;
    result.clean = false;
    result.written = 0;
    return result;
  }
  server = reply;
  return result;
}

bool DateTime::ReplyInRange(const DateTimeRecord& r, const std::array<bool, 6>& given) {
  // A month kept from the old record may be 0. That alone is not refused; the day is then checked
  // against 31.
  const bool monthKnown = r[1] >= 1 && r[1] <= 12;
  if (given[1] && !monthKnown) return false;
  // A day is checked against the month and year it will stand with.
  if (given[2] && (r[2] < 1 || r[2] > (monthKnown ? CalendarMonthLength(r[0], r[1]) : 31))) return false;
  if (given[3] && (r[3] < 0 || r[3] > 23)) return false;
  if (given[4] && (r[4] < 0 || r[4] > 59)) return false;
  if (given[5] && (r[5] < 0 || r[5] > 59)) return false;
  return true;
}

int DateTime::CalendarMonthLength(int year, int month) {
  if (month != 2) return MonthLength(month);
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return leap ? 29 : 28;
}

bool DateTime::ParseRecordText(std::string_view text, DateTimeRecord& r) {
  DateTimeRecord out{};
  std::size_t start = 0;
  for (int i = 0; i < 6; ++i) {
    const std::size_t cut = text.find(',', start);
    // The first five parts must end at a comma and the sixth must not: "1,2,3" fails at i = 2, and
    // a seventh value fails at i = 5.
    if ((i < 5) != (cut != std::string_view::npos)) return false;
    const std::string_view part =
        text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
    // ParseInt would accept padding, so spaces are refused here; the empty test must come first,
    // as front() needs a character.
    if (part.empty() || IsSpace(part.front()) || IsSpace(part.back()) || !ParseInt(part, out[i])) return false;
    // After the sixth part this wraps to 0, but the loop ends before using it.
    start = cut + 1;
  }
  r = out;
  return true;
}

bool DateTime::IsRecordText(std::string_view text) {
  DateTimeRecord r;
  return ParseRecordText(text, r);
}
