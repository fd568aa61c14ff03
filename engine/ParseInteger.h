#pragma once

#include <charconv>
#include <concepts>
#include <string_view>

namespace engine {

// How much of a decimal integer's text may surround its digits.
enum class IntegerText {
  // Digits with an optional '-' and nothing else: command lines, driver words, paths.
  Exact,
  // As Exact, also with white space around it and one '+' before the digits: stored
  // values and replies written by hand or by other programs.
  Padded,
};

// The game's one reader of a decimal integer. True, and `out` set, when the whole text is
// an integer of the given form that fits in T; false, and `out` untouched, otherwise (an
// empty text, a stray character, a second sign, a value out of T's range). An unsigned T
// takes no '-'.
template <std::integral T>
bool ParseInteger(std::string_view text, T& out, IntegerText form = IntegerText::Exact) {
  if (form == IntegerText::Padded) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
    if (text.front() == '+') {
      text.remove_prefix(1);
      // "+-1", "+ 1" and a lone "+" are not integers.
      if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    }
  }
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
  out = value;
  return true;
}

}  // namespace engine
