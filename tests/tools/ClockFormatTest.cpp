/*
 * Checks the clock server's two pure parts: turning a time into reply text and reading its command
 * line. The format tests share a fixture that pins the time zone, while the option tests need no
 * setup and compare the parsed values or the exact error text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "app/Settings.h"
#include "core/TimeManager.h"
#include "tools/clockd/ClockFormat.h"
#include "tools/clockd/ClockOptions.h"

namespace {

using clockd::ClockOptions;
using clockd::ParseClockOptions;

// The reply is local time; pin the zone so the expected texts hold on any machine.
class ClockFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied before setenv can overwrite it. The flag is kept apart from the text
    // because an empty TZ is not the same as an unset one.
    if (const char* tz = std::getenv("TZ")) saved_ = tz, hadTz_ = true;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (hadTz_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    // The C library keeps its own zone state, so it has to read the restored TZ again or later
    // tests would still run in UTC.
    tzset();
  }
  std::string saved_;
  bool hadTz_ = false;
};

TEST_F(ClockFormatTest, FormatsZeroPaddedAndCrossesYearAndMonthEnds) {
  struct Case {
    std::time_t now;
    std::int64_t offset;
    const char* text;
  };
  // 1798761599 is the last second of 2026, so an offset of 1 must carry through every field to
  // 2027/01/01 00:00:00. The last row goes back 365 days, a whole year because 2026 is not a leap
  // year.
  const Case cases[] = {
      {0, 0, "1970/01/01 00:00:00"},
      {1772600767, 0, "2026/03/04 05:06:07"},
      {1798761599, 0, "2026/12/31 23:59:59"},
      {1798761599, 1, "2027/01/01 00:00:00"},
      {1798761599, 11, "2027/01/01 00:00:10"},
      {1835395199, 1, "2028/02/29 00:00:00"},          // leap day
      {1835395199, 86400 + 1, "2028/03/01 00:00:00"},  // the day after it
      {1798761600, -86400 * 365, "2026/01/01 00:00:00"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.text);
    EXPECT_EQ(clockd::FormatClockAt(tc.now, tc.offset), tc.text);
  }
}

TEST_F(ClockFormatTest, PadsAFourDigitYear) {
  std::tm t{};
  // tm_year counts from 1900, so year 7 is stored as -1893 and has to print as 0007.
  t.tm_year = 7 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 2;
  EXPECT_EQ(clockd::FormatClock(t), "0007/01/02 00:00:00");
}

TEST(ClockOptions, DefaultsAndAFullLine) {
  const auto none = ParseClockOptions({});
  EXPECT_EQ(none.error, "");
  EXPECT_EQ(none.options.host, "127.0.0.1");
  EXPECT_EQ(none.options.port, 8123);
  // The server's default is where the game looks by default.
  EXPECT_EQ(Settings{}.clockUrl, "http://" + none.options.host + ":" + std::to_string(none.options.port) + "/");
  // The game component, the settings and the server each have a default, and all three must agree
  // for the game to find the clock unconfigured.
  EXPECT_EQ(TimeManager{}.clockUrl, Settings{}.clockUrl);
  EXPECT_EQ(none.options.versionText, "1.0.0");
  EXPECT_TRUE(none.options.certFile.empty());
  EXPECT_FALSE(none.options.help);

  // Port 0 is accepted, and -3600 is read as the value of its option although it starts with a
  // dash.
  const auto all = ParseClockOptions({"--host", "0.0.0.0", "--port", "0", "--version-text", "2.1.3.4", "--cert",
                                      "c.pem", "--key", "k.pem", "--offset-seconds", "-3600"});
  ASSERT_EQ(all.error, "");
  EXPECT_EQ(all.options.host, "0.0.0.0");
  EXPECT_EQ(all.options.port, 0);
  EXPECT_EQ(all.options.versionText, "2.1.3.4");
  EXPECT_EQ(all.options.certFile, "c.pem");
  EXPECT_EQ(all.options.keyFile, "k.pem");
  EXPECT_EQ(all.options.offsetSeconds, -3600);

  EXPECT_TRUE(ParseClockOptions({"--help"}).options.help);
}

TEST(ClockOptions, RejectsBadLinesWithAClearError) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // Most messages repeat the rejected value, so an empty port leaves "bad port " with its trailing
  // space, while a missing one reads "needs a value". 65536 is one past the highest TCP port. The
  // long offset would fit in 64 bits, so the parser's limit is tighter than that.
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"8080"}, "unknown option 8080"},
      {{"--port"}, "--port needs a value"},
      {{"--port", "http"}, "bad port http"},
      {{"--port", "65536"}, "bad port 65536"},
      {{"--port", "-1"}, "bad port -1"},
      {{"--port", "80x"}, "bad port 80x"},
      {{"--port", ""}, "bad port "},
      {{"--host", ""}, "--host needs an address"},
      {{"--version-text", ""}, "bad version text "},
      {{"--version-text", "1.0:2"}, "bad version text 1.0:2"},
      {{"--version-text", "1.0\n2"}, "bad version text 1.0\n2"},
      {{"--offset-seconds", "soon"}, "bad offset soon"},
      {{"--offset-seconds", "99999999999999"}, "bad offset 99999999999999"},
      {{"--cert", "c.pem"}, "--cert and --key go together"},
      {{"--key", "k.pem"}, "--cert and --key go together"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.error);
    EXPECT_EQ(ParseClockOptions(tc.args).error, tc.error);
  }
}

}  // namespace
