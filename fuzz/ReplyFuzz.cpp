// Clock replies: any bytes parse without reading or writing past the six values, and
// whatever record results can be used by the date arithmetic.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/DateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  DateTimeRecord server{2026, 12, 26, 10, 0, 0};
  DateTime::ParseReply(body, server);
  DateTime::Number(server);
  DateTime::DayNumber(server);
  DateTime::AddSeconds(server, 86400);
  DateTime::SecondsUntil(server, DateTimeRecord{2026, 12, 26, 10, 0, 0});
  DateTimeRecord r{};
  DateTime::ParseRecordText(body, r);
  DateTime::Text(r);
  return 0;
}
