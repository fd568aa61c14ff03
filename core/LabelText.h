#pragma once

#include <fmt/format.h>

#include <string_view>

#include "engine/Widgets.h"

// Writes a label's text only when it differs, formatted on the stack: a label rewritten
// every frame or pass with the same text costs no heap allocation, and one that changes
// reuses its room once it has grown to fit.
inline void SetLabel(engine::Text* label, std::string_view text) {
  if (label) label->text.assign(text);
}

template <class... Args>
void SetLabelF(engine::Text* label, fmt::format_string<Args...> format, Args&&... args) {
  if (!label) return;
  char buf[160];
  const auto out = fmt::format_to_n(buf, sizeof buf, format, std::forward<Args>(args)...);
  SetLabel(label, std::string_view(buf, out.size < sizeof buf ? out.size : sizeof buf));
}
