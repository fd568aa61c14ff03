#pragma once

#include <string_view>

// Calls `fn(part)` for each part of `text` between separators (any character of `seps`),
// in order; empty parts included, so "1,,2" has three parts and "" has one.
template <class F>
void ForEachPart(std::string_view text, std::string_view seps, F&& fn) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t cut = text.find_first_of(seps, start);
    fn(text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
    if (cut == std::string_view::npos) return;
    start = cut + 1;
  }
}
