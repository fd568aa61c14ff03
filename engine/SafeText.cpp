#include "engine/SafeText.h"

#include <fmt/format.h>

#include <iterator>

namespace engine {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s`, or 0 when it is not one
// (a stray continuation byte, a cut sequence, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t SequenceLength(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
  if (b0 >= 0xc2 && b0 <= 0xdf) {
    length = 2;
  } else if (b0 >= 0xe0 && b0 <= 0xef) {
    length = 3;
    if (b0 == 0xe0) low = 0xa0;   // overlong
    if (b0 == 0xed) high = 0x9f;  // surrogates
  } else if (b0 >= 0xf0 && b0 <= 0xf4) {
    length = 4;
    if (b0 == 0xf0) low = 0x90;   // overlong
    if (b0 == 0xf4) high = 0x8f;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  return length;
}

void Escape(std::string& out, std::string_view bytes) {
  for (char c : bytes) fmt::format_to(std::back_inserter(out), "\\x{:02x}", static_cast<unsigned char>(c));
}

}  // namespace

std::string SafeText(std::string_view text, std::size_t shown) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    const std::size_t length = SequenceLength(rest);
    // A character that would straddle the limit is left out whole.
    if (i + (length == 0 ? 1 : length) > shown) break;
    const auto b0 = static_cast<unsigned char>(rest[0]);
    const bool control =
        b0 < 0x20 || b0 == 0x7f || (b0 == 0xc2 && length == 2 && static_cast<unsigned char>(rest[1]) < 0xa0);
    if (length == 0) {
      Escape(out, rest.substr(0, 1));
      i += 1;
    } else if (control) {
      Escape(out, rest.substr(0, length));
      i += length;
    } else {
      out.append(rest.substr(0, length));
      i += length;
    }
  }
  if (i < text.size()) fmt::format_to(std::back_inserter(out), "... ({} bytes)", text.size());
  return out;
}

}  // namespace engine
