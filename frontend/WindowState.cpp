#include "frontend/WindowState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "engine/Log.h"

namespace frontend {

namespace {

// Our own file is about a hundred bytes: anything much larger is not one of ours.
constexpr std::size_t kMaxFileBytes = 4096;

// A whole number in [lo, hi], nothing else on the line.
bool ReadInt(const std::string& text, long lo, long hi, int& out) {
  if (text.empty() || text.size() > 12) return false;
  std::size_t used = 0;
  long v = 0;
  try {
    v = std::stol(text, &used);
  } catch (...) {
    return false;
  }
  if (used != text.size() || v < lo || v > hi) return false;
  out = int(v);
  return true;
}

// The whole of a small regular file; false with `problem` set otherwise ("" when it is
// missing). Never blocks: a named pipe is refused, not waited on.
bool ReadSmallFile(const std::string& path, std::string& text, std::string& problem) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    problem = errno == ENOENT ? "" : std::string("cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = "is not a regular file";
  } else if (st.st_size > off_t(kMaxFileBytes)) {
    problem = "is " + std::to_string(st.st_size) + " bytes long, far more than a window's place";
  } else {
    // Read one byte past the limit, so a file that grew since fstat is still caught.
    text.resize(kMaxFileBytes + 1);
    std::size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) problem = std::string("cannot be read (") + std::strerror(errno) + ")";
      if (n <= 0) break;
      got += std::size_t(n);
    }
    text.resize(got);
    if (problem.empty() && got > kMaxFileBytes) problem = "is far longer than a window's place";
  }
  ::close(fd);
  return problem.empty();
}

// Writes all of `bytes` to `fd`; 0 or the errno of the failure.
int WriteAll(int fd, const std::string& bytes) {
  std::size_t put = 0;
  while (put < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    put += std::size_t(n);
  }
  return 0;
}

// The nearest value to `v` in [lo, hi]; lo where the range is empty.
int Within(int v, int lo, int hi) {
  return std::max(lo, std::min(v, hi));
}

}  // namespace

WindowState WindowState::Load(const std::string& path) {
  WindowState s;
  std::string text, problem;
  if (!ReadSmallFile(path, text, problem)) {
    if (!problem.empty()) engine::Log::Warning("the window state " + path + " " + problem + ": ignored");
    return s;
  }
  std::istringstream in(text);
  constexpr long kFar = 100000;
  int lineNo = 0;
  for (std::string line; std::getline(in, line) && lineNo < 100;) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    const std::string key = line.substr(0, eq), value = eq == std::string::npos ? "" : line.substr(eq + 1);
    int v = 0;
    bool ok = false;
    if (eq != std::string::npos) {
      if (key == "x" || key == "y") {
        if ((ok = ReadInt(value, -kFar, kFar, v))) (key == "x" ? s.x : s.y) = v;
      } else if (key == "width" || key == "height") {
        if ((ok = ReadInt(value, 1, kFar, v))) (key == "width" ? s.width : s.height) = v;
      } else if (key == "fullscreen") {
        if ((ok = ReadInt(value, 0, 1, v))) s.fullscreen = v == 1;
      }
    }
    if (!ok)
      engine::Log::Warning(path + ":" + std::to_string(lineNo) + ": cannot read '" + line.substr(0, 80) +
                           "', left out");
  }
  // Only a size and a position together place the window; one without the other is dropped.
  if (!s.HasSize()) s.width = s.height = 0;
  if (!s.x || !s.y) s.x = s.y = std::nullopt;
  return s;
}

WindowState::Rect WindowState::Fit(Rect window, bool placed, Rect usable, Frame frame) {
  const int frameW = frame.left + frame.right, frameH = frame.top + frame.bottom;
  // A side larger than the area is made to fit it, frame and all; one that fits by itself
  // is kept (a window as wide as the display stays so, its border just past the edges).
  // The least readable size holds wherever the display has room for it; on a smaller
  // display the window is the display's.
  const int leastW = std::min(kMinWidth, usable.w), leastH = std::min(kMinHeight, usable.h);
  Rect r = window;
  r.w = Within(window.w, leastW, window.w > usable.w ? usable.w - frameW : usable.w);
  r.h = Within(window.h, leastH, window.h > usable.h ? usable.h - frameH : usable.h);
  if (placed) {
    // The top left corner (the title bar) stays inside when the whole cannot.
    r.x = Within(window.x, usable.x, usable.x + usable.w - (r.w + frameW));
    r.y = Within(window.y, usable.y, usable.y + usable.h - (r.h + frameH));
  }
  return r;
}

bool WindowState::Save(const std::string& path) const {
  std::ostringstream out;
  out << "# The game window as it was last closed; delete this file to forget it.\n";
  if (x && y) out << "x=" << *x << "\ny=" << *y << "\n";
  if (HasSize()) out << "width=" << width << "\nheight=" << height << "\n";
  out << "fullscreen=" << (fullscreen ? 1 : 0) << "\n";

  // Written as the save is: a temporary file of our own making (whatever lay at its name,
  // a stale temporary or a planted link, is removed, never written through), synced, then
  // renamed over the old file, so a crash leaves the old file or the whole new one.
  const std::string tmp = path + ".tmp";
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) {
    engine::Log::Warning("cannot write the window state " + path + ": " + tmp + " is in the way (" +
                         std::strerror(errno) + ")");
    return false;
  }
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    engine::Log::Warning("cannot write the window state " + tmp + ": " + std::strerror(errno));
    return false;
  }
  int error = WriteAll(fd, out.str());
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(tmp.c_str());
    engine::Log::Warning("cannot write the window state " + path + ": " + std::strerror(error));
    return false;
  }
  return true;
}

}  // namespace frontend
