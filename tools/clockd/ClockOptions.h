#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace clockd {

// The command line of the clock endpoint server.
struct ClockOptions {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port, printed on start
  std::string versionText = "1.0.0";
  std::string certFile;  // with keyFile: serve HTTPS
  std::string keyFile;
  std::int64_t offsetSeconds = 0;
  bool help = false;
};

struct ParsedOptions {
  ClockOptions options;
  std::string error;  // empty when the line was good
};

// args excludes the program name.
ParsedOptions ParseClockOptions(const std::vector<std::string>& args);
std::string ClockUsage();

}  // namespace clockd
