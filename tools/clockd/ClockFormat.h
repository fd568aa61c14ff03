#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace clockd {

// The clock endpoint's reply: local time as "YYYY/MM/DD HH:MM:SS", zero-padded.
std::string FormatClock(const std::tm& local);
// The local time of `now` shifted by offsetSeconds, formatted as above.
std::string FormatClockAt(std::time_t now, std::int64_t offsetSeconds);

}  // namespace clockd
