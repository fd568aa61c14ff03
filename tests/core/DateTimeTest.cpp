/*
 * Checks the calendar arithmetic behind production jobs: adding seconds to a moment, comparing it
 * with now, measuring what is left and pricing a skip. Moments are records of six integers, from
 * year down to second, and the clock's server record plays the part of now. The other half covers
 * the readers of text, which take the endpoint's reply, a single integer or a saved record. The
 * tests start from marked values, so that an element written or left alone by mistake shows.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/DateTime.h"
#include "core/JobTimes.h"
#include "core/TimeManager.h"

namespace {

struct AddCase {
  const char* what;
  DateTimeRecord base;
  int seconds;
  const char* expected;
};

class AddSecondsTest : public testing::TestWithParam<AddCase> {};

// Covers both ways of adding: EndFromNow writes a separate record and leaves now as it was, while
// EndMovedOn changes the record it is given. Both must return the same text.
TEST_P(AddSecondsTest, GivesTheText) {
  const AddCase& c = GetParam();
  TimeManager clock;
  clock.server = c.base;
  // Filled with nines so that an element EndFromNow failed to write would show.
  DateTimeRecord end{9, 9, 9, 9, 9, 9};
  EXPECT_EQ(JobTimes::EndFromNow(clock.server, c.seconds, end), c.expected) << c.what;
  EXPECT_EQ(DateTime::Text(end), c.expected) << "end holds the same record";
  EXPECT_EQ(clock.server, c.base) << "now is left alone";

  DateTimeRecord inPlace = c.base;
  EXPECT_EQ(JobTimes::EndMovedOn(c.seconds, inPlace), c.expected) << c.what;
}

// The addition gives February 28 days in every year, so 28 February 2024 at 23:00 plus 3600 s is 1
// March, and a reported 29 February becomes 1 March even with 0 s added. In the longest case 18000
// s is five hours, which takes 22:30 to 3:30 on the next day.
INSTANTIATE_TEST_SUITE_P(
    Calendar, AddSecondsTest,
    testing::Values(
        AddCase{"year end", {2026, 12, 31, 23, 59, 50}, 20, "2027,1,1,0,0,10"},
        AddCase{"28 February", {2026, 2, 28, 23, 0, 0}, 3600, "2026,3,1,0,0,0"},
        AddCase{"28 February of a leap year", {2024, 2, 28, 23, 0, 0}, 3600, "2024,3,1,0,0,0"},
        AddCase{"29 February as a leap-year endpoint reports it", {2024, 2, 29, 8, 30, 0}, 0, "2024,3,1,8,30,0"},
        AddCase{"30-day month end", {2026, 4, 30, 10, 0, 0}, 86400, "2026,5,1,10,0,0"},
        AddCase{"31-day month end", {2026, 5, 31, 10, 0, 0}, 86400, "2026,6,1,10,0,0"},
        AddCase{"31 days are not cut in a 31-day month", {2026, 7, 30, 23, 0, 0}, 3600, "2026,7,31,0,0,0"},
        AddCase{"zero copies now", {2026, 3, 14, 15, 9, 26}, 0, "2026,3,14,15,9,26"},
        AddCase{"year 0 before the first reply", {0, 0, 0, 0, 0, 0}, 20, "0,0,0,0,0,20"},
        AddCase{"longest production time", {2026, 1, 1, 22, 30, 0}, 18000, "2026,1,2,3,30,0"},
        AddCase{"every unit carries", {2026, 12, 31, 23, 59, 59}, 1, "2027,1,1,0,0,0"}));

// The callback runs when work is exactly 1 and the end is not later than now. An end in year 0
// counts as long past, so a job queued before the clock's first reply finishes at once; work 0 or
// 2 never calls, however old the end.
TEST(CompareTime, CallsBackOnEqualNumbersAndOnlyWhileWorking) {
  TimeManager clock;
  clock.server = {2026, 5, 1, 10, 0, 0};
  struct Case {
    int work;
    DateTimeRecord end;
    int calls;
  };
  const Case cases[] = {
      {1, {2026, 5, 1, 10, 0, 0}, 1},                                  // equal
      {1, {2026, 5, 1, 10, 0, 1}, 0},                                  // one second ahead
      {1, {2026, 4, 30, 23, 59, 59}, 1}, {1, {0, 0, 0, 0, 0, 20}, 1},  // queued before the first reply
      {0, {2020, 1, 1, 0, 0, 0}, 0},     {2, {2020, 1, 1, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    int calls = 0;
    JobTimes::CompareTime(clock.server, c.work, c.end, [&] { ++calls; });
    EXPECT_EQ(calls, c.calls) << DateTime::Text(c.end) << " work " << c.work;
  }
}

// The number is the fields written side by side, two digits for each after the year, so that
// comparing numbers compares moments. The largest int year times 10^10 is about 2.1e19, beyond the
// 9.2e18 a signed 64-bit value holds, so extreme years need handling of their own and must still
// sort on the right side.
TEST(DateTimeNumber, StaysInside64BitsForAnyYear) {
  EXPECT_EQ(DateTime::Number({2026, 12, 17, 16, 12, 26}), 20261217161226LL);
  EXPECT_GT(DateTime::Number({2147483647, 12, 31, 23, 59, 59}), DateTime::Number({2026, 1, 1, 0, 0, 0}));
  EXPECT_LT(DateTime::Number({-2147483647 - 1, 1, 1, 0, 0, 0}), 0);
}

struct ReplyCase {
  const char* body;
  DateTimeRecord expected;
  // True only for a reply of exactly six parts that all parse and are in range.
  bool clean;
};

// Parts are matched by position, so an empty or unreadable part keeps its old value without
// shifting the ones behind it: "2026/12//16:12:26" leaves the day at 2 and still sets the hour to
// 16. Parts after the sixth are dropped but make the reply unclean, as does a number too large for
// an int.
TEST(ClockReply, FillsAtMostSixValuesAndKeepsWhatDoesNotParse) {
  const DateTimeRecord before{2000, 1, 2, 3, 4, 5};
  const ReplyCase cases[] = {
      {"2026/12/17 16:12:26", {2026, 12, 17, 16, 12, 26}, true},
      {"2026/12/17/16/12/26", {2026, 12, 17, 16, 12, 26}, true},
      {"2026/12/17 16:12:26\n", {2026, 12, 17, 16, 12, 26}, true},
      {"2026/12/17", {2026, 12, 17, 3, 4, 5}, false},
      {"2026/12/17 16:12:26:99:98", {2026, 12, 17, 16, 12, 26}, false},
      {"2026/12/x 16:12:26", {2026, 12, 2, 16, 12, 26}, false},
      {"2026/12//16:12:26", {2026, 12, 2, 16, 12, 26}, false},
      {"/12/17 16:12:26", {2000, 12, 17, 16, 12, 26}, false},
      {"2026/12/17 16:12:99999999999", {2026, 12, 17, 16, 12, 5}, false},
      {"", {2000, 1, 2, 3, 4, 5}, false},
      {"<html>oops</html>", {2000, 1, 2, 3, 4, 5}, false},
  };
  for (const ReplyCase& c : cases) {
    DateTimeRecord server = before;
    const DateTime::ReplyParse p = DateTime::ParseReply(c.body, server);
    EXPECT_EQ(server, c.expected) << "'" << c.body << "'";
    EXPECT_EQ(p.clean, c.clean) << "'" << c.body << "'";
  }
}

// A reply whose fields name no moment of the calendar is not taken at all: a job ending in
// month 13 would never be reached, nor shown sensibly.
TEST(ClockReply, AnImpossibleDateOrTimeIsNotTaken) {
  const DateTimeRecord before{2026, 3, 1, 10, 0, 0};
  struct Case {
    const char* body;
    bool taken;
  };
  // Here February follows the Gregorian leap rule, unlike the addition above: the 29th exists in
  // 2024 and 2000 but not in 2026 or 2100.
  const Case cases[] = {
      {"2026/13/45 25:61:61", false},
      {"2026/00/10 10:00:00", false},
      {"2026/13/10 10:00:00", false},
      {"2026/12/10 10:00:00", true},
      {"2026/01/00 10:00:00", false},
      {"2026/01/31 10:00:00", true},
      {"2026/01/32 10:00:00", false},
      {"2026/04/31 10:00:00", false},
      {"2026/04/30 10:00:00", true},
      {"2026/02/29 10:00:00", false},
      {"2024/02/29 10:00:00", true},
      {"2024/02/30 10:00:00", false},
      {"2100/02/29 10:00:00", false},
      {"2000/02/29 10:00:00", true},
      {"2026/03/01 24:00:00", false},
      {"2026/03/01 23:59:59", true},
      {"2026/03/01 -1:00:00", false},
      {"2026/03/01 10:60:00", false},
      {"2026/03/01 10:00:60", false},
      {"2026/03/01 00:00:00", true},
      {"2026/03/01 10:-5:00", false},
      // Fewer parts than six are still taken as far as they go, but only when in range.
      {"2026/02/30", false},
  };
  for (const Case& c : cases) {
    DateTimeRecord server = before;
    const DateTime::ReplyParse p = DateTime::ParseReply(c.body, server);
    // Being taken is judged by a difference from the starting record, so a new accepted case must
    // not equal 2026/3/1 10:00:00.
    EXPECT_EQ(server != before, c.taken) << "'" << c.body << "' gave " << DateTime::Text(server);
    EXPECT_EQ(p.clean, c.taken && p.parts == 6) << "'" << c.body << "'";
    EXPECT_EQ(p.outOfRange, !c.taken) << "'" << c.body << "'";
  }
}

struct RemainingCase {
  const char* what;
  DateTimeRecord now;
  DateTimeRecord end;
  std::int64_t seconds;
};

// The count uses years of 365 days, matching the addition. For the end in year 0 that is 2026
// years, 59 days for January and February and 1 for the day of the month, plus 36000 s for ten
// o'clock, less the 20 s. A passed end gives a negative count.
TEST(RemainingTime, CountsAcrossMidnightMonthAndYearEnds) {
  const RemainingCase cases[] = {
      {"same day", {2026, 3, 1, 10, 0, 0}, {2026, 3, 1, 11, 5, 9}, 3909},
      {"midnight", {2026, 3, 1, 23, 59, 30}, {2026, 3, 2, 0, 1, 0}, 90},
      {"month end", {2026, 2, 28, 23, 59, 30}, {2026, 3, 1, 0, 1, 0}, 90},
      {"year end", {2026, 12, 31, 23, 59, 30}, {2027, 1, 1, 0, 1, 0}, 90},
      {"passed", {2026, 3, 1, 10, 0, 30}, {2026, 3, 1, 10, 0, 0}, -30},
      {"end in year 0", {2026, 3, 1, 10, 0, 0}, {0, 0, 0, 0, 0, 20}, -((2026LL * 365 + 59 + 1) * 86400 + 36000 - 20)},
  };
  for (const RemainingCase& c : cases) {
    EXPECT_EQ(DateTime::SecondsUntil(c.now, c.end), c.seconds) << c.what;
    TimeManager clock;
    clock.server = c.now;
    // Only the last three elements carry the remaining hours, minutes and seconds; the sevens show
    // that the first three are not touched.
    DateTimeRecord remaining{7, 7, 7, 0, 0, 0};
    JobTimes::TimeTexts2(clock.server, 1, c.end, remaining);
    EXPECT_EQ(DateTime::RemainingSeconds(remaining), c.seconds) << c.what;
    EXPECT_EQ(remaining[0], 7) << "the unused elements stay";
  }
}

TEST(RemainingTime, NotWorkingLeavesRemainingAlone) {
  TimeManager clock;
  clock.server = {2026, 3, 1, 10, 0, 0};
  DateTimeRecord remaining{0, 0, 0, 1, 2, 3};
  JobTimes::TimeTexts2(clock.server, 0, {2026, 3, 1, 12, 0, 0}, remaining);
  EXPECT_EQ(remaining, (DateTimeRecord{0, 0, 0, 1, 2, 3}));
}

// The price is the seconds divided by 300, rounded up, and never below 0: 300 s cost 1, 301 s cost
// 2, and 3909 s, a little over 13 steps, cost 14.
TEST(SkipPrice, OneCashPerStartedFiveMinutes) {
  const std::pair<std::int64_t, std::int64_t> cases[] = {{300, 1},   {301, 2}, {1, 1},   {18000, 60},
                                                         {3909, 14}, {0, 0},   {-30, 0}, {-100000000000LL, 0}};
  for (auto [seconds, price] : cases) EXPECT_EQ(DateTime::SkipPrice(seconds), price) << seconds << " s";
}

// A stored list value or a clock part: white space around it and one '+' are taken, any
// other stray character or a second sign is not, and a refused text leaves the value alone.
TEST(StoredInteger, TakesPaddingAndOnePlusOnly) {
  struct Case {
    const char* text;
    bool taken;
    int value;
  };
  // After one '+' no other sign or space may follow, so "+-5" and "+ 5" are refused. Both ends of
  // the int range are taken, and one beyond is refused instead of wrapping round.
  const Case cases[] = {
      {"42", true, 42},
      {"-7", true, -7},
      {" 15\n", true, 15},
      {"\t+3 ", true, 3},
      {"0", true, 0},
      {"-2147483648", true, INT_MIN},
      {"2147483647", true, INT_MAX},
      {"+-5", false, 0},
      {"-+5", false, 0},
      {"++5", false, 0},
      {"+ 5", false, 0},
      {"+", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"1 2", false, 0},
      {"12a", false, 0},
      {"0x10", false, 0},
      {"2147483648", false, 0},
      {"--1", false, 0},
  };
  for (const Case& c : cases) {
    // 99 occurs in no case, so it shows that a refused text did not write to the value.
    int value = 99;
    EXPECT_EQ(DateTime::ParseInt(c.text, value), c.taken) << "'" << c.text << "'";
    EXPECT_EQ(value, c.taken ? c.value : 99) << "'" << c.text << "'";
  }
}

// The record text the save keeps: six integers at commas, the same reading as one value but
// with nothing around a part.
TEST(RecordText, SixIntegersAtCommasOrNothingIsWritten) {
  struct Case {
    const char* text;
    bool taken;
  };
  // Only the form is checked, not the calendar: a negative year and a month 0 are taken, unlike in
  // a clock reply.
  const Case cases[] = {
      {"2026,5,1,10,0,0", true},   {"0,0,0,0,0,0", true},        {"-1,+2,3,4,5,6", true},
      {"2026,5,1,10,0", false},    {"2026,5,1,10,0,0,0", false}, {"2026,5,1,10,0,", false},
      {"2026, 5,1,10,0,0", false}, {"2026,+-5,1,10,0,0", false}, {"2026,5,1,10,0,0\n", false},
  };
  for (const Case& c : cases) {
    DateTimeRecord r{9, 9, 9, 9, 9, 9};
    EXPECT_EQ(DateTime::ParseRecordText(c.text, r), c.taken) << "'" << c.text << "'";
    // The record is written all or not at all. In "2026,5,1,10,0," five parts are readable, yet
    // none of them may reach it.
    if (!c.taken) {
      EXPECT_EQ(r, (DateTimeRecord{9, 9, 9, 9, 9, 9})) << "'" << c.text << "'";
    }
  }
}

}  // namespace
