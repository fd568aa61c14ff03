#include "engine/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace engine {

namespace {

// Ad notices log from the provider's thread, so every field sits behind one mutex.
struct LogState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  bool quiet = false;
  bool infoToTerminal = true;
  bool capture = false;
  std::vector<std::string> captured;
  // A line written again and again (a routine's trace every 0.1 s) is written once and
  // then counted, so the log file grows with news only. The count belongs to where the
  // lines go: it restarts when the file or the terminal changes.
  std::string last;
  long repeats = 0;
  bool fold = true;
};

void Emit(LogState& s, const std::string& line, bool info) {
  if (!s.quiet && (!info || s.infoToTerminal)) {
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
  Emit(s, "info: (the line above repeated " + std::to_string(s.repeats) + " more times)", true);
  s.repeats = 0;
}

void AtExit();

// Never destroyed: lines logged by other objects' destructors at exit still find it.
LogState& State() {
  static LogState& state = []() -> LogState& {
    auto* created = new LogState;
    std::atexit(AtExit);
    return *created;
  }();
  return state;
}

// Writes out a pending count and starts a new one with the next line.
void Restart(LogState& s) {
  EmitRepeats(s);
  s.last.clear();
}

// The run of repeats going on at exit is counted in the file too; lines after it (from
// destructors) are written as they come.
void AtExit() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  Restart(s);
  s.fold = false;
}

// Why the log file at `path` could not be opened (errno as the open left it).
std::string OpenProblem(const std::string& path, int error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  }
  return std::strerror(error);
}

void Write(std::string_view level, std::string_view text, bool info) {
  std::string line;
  line.reserve(level.size() + 2 + text.size() + 1);
  line.append(level).append(": ").append(text);
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.fold && line == s.last) {
    ++s.repeats;
  } else {
    EmitRepeats(s);
    Emit(s, line, info);
    s.last = line;
  }
  if (s.capture) s.captured.push_back(std::move(line));
}

}  // namespace

void Log::Info(std::string_view line) {
  Write("info", line, true);
}

void Log::Warning(std::string_view line) {
  Write("warning", line, false);
}

bool Log::OpenFile(const std::string& path) {
  // Never through a symbolic link, and never waiting for the reader of a pipe planted in its
  // place: only a regular file is used. Private whatever the umask, and tightened if an older
  // run left it readable by others; close-on-exec, so a browser started by OpenURL does not
  // inherit the log.
  std::string problem;
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  struct stat st {};
  if (fd < 0) {
    problem = OpenProblem(path, errno);
  } else if (::fstat(fd, &st) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    problem = "it is not a regular file";
  } else {
    if ((st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0700);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  std::FILE* file = problem.empty() ? ::fdopen(fd, "a") : nullptr;
  if (!file && problem.empty()) problem = std::strerror(errno);
  if (!file) {
    if (fd >= 0) ::close(fd);
    Warning("the log file " + path + " cannot be used (" + problem + "); warnings go to the terminal only");
    return false;
  }
  auto& s = State();
  std::lock_guard lock(s.mutex);
  Restart(s);
  if (s.file) std::fclose(s.file);
  s.file = file;
  return true;
}

void Log::CloseFile() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  Restart(s);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

void Log::SetQuiet(bool quiet) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (quiet != s.quiet) Restart(s);
  s.quiet = quiet;
}

void Log::SetInfoToTerminal(bool on) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.infoToTerminal = on;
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
