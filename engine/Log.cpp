#include "engine/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace engine {

namespace {

// Ad notices log from the provider's thread, so every field sits behind one mutex.
struct LogState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  bool quiet = false;
  bool capture = false;
  std::vector<std::string> captured;
  // A line written again and again (a routine's trace every 0.1 s) is written once and
  // then counted, so the log file grows with news only.
  std::string last;
  long repeats = 0;
};

void Emit(LogState& s, const std::string& line) {
  if (!s.quiet) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file) {
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fputc('\n', s.file);
    // Flushed per line so that a crash or kill keeps every line written before it.
    std::fflush(s.file);
  }
}

void EmitRepeats(LogState& s) {
  if (s.repeats == 0) return;
  Emit(s, "info: (the line above repeated " + std::to_string(s.repeats) + " more times)");
  s.repeats = 0;
}

LogState& State() {
  static LogState state;
  return state;
}

void Write(std::string_view level, std::string_view text) {
  std::string line;
  line.reserve(level.size() + 2 + text.size() + 1);
  line.append(level).append(": ").append(text);
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (line == s.last) {
    ++s.repeats;
  } else {
    EmitRepeats(s);
    Emit(s, line);
    s.last = line;
  }
  if (s.capture) s.captured.push_back(std::move(line));
}

}  // namespace

void Log::Info(std::string_view line) {
  Write("info", line);
}

void Log::Warning(std::string_view line) {
  Write("warning", line);
}

bool Log::OpenFile(const std::string& path) {
  // Private whatever the umask, and tightened if an older run left it readable by others;
  // close-on-exec, so a browser started by OpenURL does not inherit the log.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0700);
  std::FILE* file = ::fdopen(fd, "a");
  if (!file) {
    ::close(fd);
    return false;
  }
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = file;
  return true;
}

void Log::CloseFile() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  EmitRepeats(s);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

void Log::SetQuiet(bool quiet) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.quiet = quiet;
}

void Log::SetCapture(bool on) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.capture = on;
  if (!on) s.captured.clear();
}

std::vector<std::string> Log::TakeCaptured() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::vector<std::string> out;
  out.swap(s.captured);
  return out;
}

}  // namespace engine
