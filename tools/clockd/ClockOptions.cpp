/*
 * Turns the arguments of clockd into a ParsedOptions and builds the usage text. Arguments are read
 * left to right, and the first that is unknown, lacks a value or has a bad one ends the parse with
 * a message in error. The options are then only partly filled, so a caller must test error before
 * using them. A repeated flag keeps its last value.
 */
#include "tools/clockd/ClockOptions.h"

#include <fmt/format.h>

#include <charconv>

namespace clockd {

namespace {

// About a century either way: far enough for any test, small enough to stay a valid time.
constexpr std::int64_t kMaxOffset = 100LL * 366 * 86400;

template <typename T>
bool ParseInteger(const std::string& text, T& out) {
  // from_chars stops at the first character that cannot belong to the number: "80x" yields 80 with
  // ptr at the x, so ptr == end is what refuses it. A number too big for T sets ec.
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

std::string ClockUsage() {
  return "usage: clockd [--host ADDR] [--port N] [--version-text TEXT] [--cert FILE --key FILE]\n"
         "              [--offset-seconds S] [--help]\n"
         "  GET /         the local time as YYYY/MM/DD HH:MM:SS\n"
         "  GET /version  version:TEXT\n"
         "  --host ADDR   address to bind (default " +
         std::string(engine::kClockHost) +
         ")\n"
         "  --port N      port (default " +
         std::to_string(engine::kClockPort) +
         "; 0 picks a free one and prints it)\n"
         "  --version-text TEXT  version named by /version (default 1.0.0)\n"
         "  --cert FILE --key FILE  serve HTTPS with this certificate and key (PEM)\n"
         "  --offset-seconds S  shift the reported time by S seconds\n";
}

ParsedOptions ParseClockOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  ClockOptions& o = parsed.options;
  auto fail = [&](std::string message) {
    parsed.error = std::move(message);
    return parsed;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") {
      o.help = true;
      continue;
    }
    const bool takesValue = flag == "--host" || flag == "--port" || flag == "--version-text" || flag == "--cert" ||
                            flag == "--key" || flag == "--offset-seconds";
    if (!takesValue) return fail(fmt::format("unknown option {}", flag));
    if (i + 1 >= args.size()) return fail(fmt::format("{} needs a value", flag));
    // The next argument is the value whatever it looks like: "--host --port" makes the host
    // --port.
    const std::string& value = args[++i];
    if (flag == "--host") {
      if (value.empty()) return fail("--host needs an address");
      o.host = value;
    } else if (flag == "--port") {
      if (!ParseInteger(value, o.port) || o.port < 0 || o.port > 65535) return fail(fmt::format("bad port {}", value));
    } else if (flag == "--version-text") {
      // The page is "version:TEXT"; a ':' or a line break would change what readers take as the version.
      if (value.empty() || value.find_first_of(":\r\n") != std::string::npos)
        return fail(fmt::format("bad version text {}", value));
      o.versionText = value;
    } else if (flag == "--cert") {
      o.certFile = value;
    } else if (flag == "--key") {
      o.keyFile = value;
    } else if (flag == "--offset-seconds") {
      // The bound is 100 * 366 * 86400 = 3162240000 seconds, more than a signed 32-bit integer
      // holds.
      if (!ParseInteger(value, o.offsetSeconds) || o.offsetSeconds < -kMaxOffset || o.offsetSeconds > kMaxOffset)
        return fail(fmt::format("bad offset {}", value));
    }
  }
  // Checked after the loop because the two flags may come in either order. An empty file name
  // counts as not given.
  if (o.certFile.empty() != o.keyFile.empty()) return fail("--cert and --key go together");
  return parsed;
}

}  // namespace clockd
