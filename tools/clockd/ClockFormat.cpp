/*
 * Turns a time, optionally shifted by some seconds, into the clock reply's fixed-width text.
 */
#include "tools/clockd/ClockFormat.h"

#include <fmt/format.h>

namespace clockd {

std::string FormatClock(const std::tm& local) {
  // std::tm counts years from 1900 and months from 0, so 126 and 2 print as 2026/03.
  return fmt::format("{:04}/{:02}/{:02} {:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour, local.tm_min, local.tm_sec);
}

std::string FormatClockAt(std::time_t now, std::int64_t offsetSeconds) {
  const std::time_t shifted = static_cast<std::time_t>(now + offsetSeconds);
  std::tm local{};
  localtime_r(&shifted, &local);
  return FormatClock(local);
}

}  // namespace clockd
