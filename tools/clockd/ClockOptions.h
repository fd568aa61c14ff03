#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ClockEndpoint.h"

namespace clockd {

// The command line of the clock endpoint server.
struct ClockOptions {
  std::string host = engine::kClockHost;
  int port = engine::kClockPort;  // 0: any free port, printed on start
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
