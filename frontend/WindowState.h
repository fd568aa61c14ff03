#pragma once

#include <optional>
#include <string>

namespace frontend {

// Where the window was and how big, kept in a small text file of `key=value` lines in the
// settings folder, so the next start opens it the same way. The place is the top left
// corner of the window's frame (of the window itself where no window manager frames it).
// A missing file is a first start; a line that cannot be read is logged and left out, and
// the window falls back to the settings' size, centred; a file that is not a small regular
// one is ignored whole (logged).
struct WindowState {
  static constexpr int kMinWidth = 960;
  static constexpr int kMinHeight = 540;

  std::optional<int> x, y;
  int width = 0, height = 0;  // 0: not remembered
  bool fullscreen = false;

  // A rectangle in desktop pixels.
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  // What a window manager's frame adds on each side of the window.
  struct Frame {
    int left = 0, top = 0, right = 0, bottom = 0;
  };

  bool HasSize() const { return width > 0 && height > 0; }
  // `window` (its frame's top left corner at x, y, its own size w x h) brought within
  // `usable`, the usable area of its display, with the window manager's `frame` around
  // it: a side larger than the area made to fit it with the frame, none smaller than the
  // least readable size unless the area is, and, when `placed`, moved just enough to lie
  // wholly inside (its top left corner first, where it cannot).
  static Rect Fit(Rect window, bool placed, Rect usable, Frame frame);
  // Reads `path`; an empty state when it is missing or unreadable.
  static WindowState Load(const std::string& path);
  // Writes through a temporary file of its own, synced, and a rename, so a crash leaves the
  // old file or the new one; the file is its owner's alone (0600). False (one line logged,
  // the old file left) when it cannot.
  bool Save(const std::string& path) const;
};

}  // namespace frontend
