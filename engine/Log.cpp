#include "engine/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {

namespace {

struct LogState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  bool quiet = false;
  bool capture = false;
  std::vector<std::string> captured;
};

LogState& State() {
  static LogState state;
  return state;
}

// Lines may come from any thread (web fetch, ads); one lock keeps them whole.
void Write(std::string_view level, std::string_view line) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.quiet) std::fprintf(stderr, "%.*s: %.*s\n", int(level.size()), level.data(), int(line.size()), line.data());
  if (s.file) {
    std::fprintf(s.file, "%.*s: %.*s\n", int(level.size()), level.data(), int(line.size()), line.data());
    std::fflush(s.file);
  }
  if (s.capture) s.captured.emplace_back(std::string(level) + ": " + std::string(line));
}

}  // namespace

void Log::Info(std::string_view line) {
  Write("info", line);
}
void Log::Warning(std::string_view line) {
  Write("warning", line);
}

bool Log::OpenFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = f;
  return true;
}

void Log::CloseFile() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

void Log::SetQuiet(bool quiet) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.quiet = quiet;
}

void Log::SetCapture(bool on) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.capture = on;
  if (!on) s.captured.clear();
}

std::vector<std::string> Log::TakeCaptured() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  std::vector<std::string> out;
  out.swap(s.captured);
  return out;
}

}  // namespace engine
