#pragma once

#include <optional>
#include <string>

namespace frontend {

// Where the window was and how big, kept in a small text file of `key=value` lines in the
// settings folder, so the next start opens it the same way. A missing file is a first
// start; a line that cannot be read is logged and left out, and the window falls back to
// the settings' size, centred.
struct WindowState {
  static constexpr int kMinWidth = 960;
  static constexpr int kMinHeight = 540;

  std::optional<int> x, y;
  int width = 0, height = 0;  // 0: not remembered
  bool fullscreen = false;

  bool HasSize() const { return width > 0 && height > 0; }
  // Reads `path`; an empty state when it is missing or unreadable.
  static WindowState Load(const std::string& path);
  // Writes through a temporary file and a rename, so a crash leaves the old file or the
  // new one; false (logged) when it cannot.
  bool Save(const std::string& path) const;
};

}  // namespace frontend
