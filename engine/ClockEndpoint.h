#pragma once

#include <string>

namespace engine {

// Where the bundled clock endpoint listens unless told otherwise: the one place that
// says it, for the server's default port and the game's default addresses alike.
inline constexpr const char* kClockHost = "127.0.0.1";
inline constexpr int kClockPort = 8123;

// "http://127.0.0.1:8123" followed by `path`.
inline std::string DefaultClockAddress(const std::string& path) {
  return std::string("http://") + kClockHost + ":" + std::to_string(kClockPort) + path;
}

}  // namespace engine
