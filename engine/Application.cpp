#include "engine/Application.h"

#include <cctype>

namespace engine {

bool IsBrowserUrl(std::string_view url) {
  auto lower = [](std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  std::size_t rest = 0;
  if (lower(url.substr(0, 7)) == "http://") {
    rest = 7;
  } else if (lower(url.substr(0, 8)) == "https://") {
    rest = 8;
  } else {
    return false;
  }
  if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
  // No address holds a raw control character; a NUL would cut the argument short.
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

}  // namespace engine
