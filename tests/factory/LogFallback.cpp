// Until the engine has its log backend, these weak definitions let the core tests link.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace {
// Guards both the flag and the lines below; each access to either holds it.
std::mutex logMutex;
bool logCapture = false;
std::vector<std::string> logLines;
// With capture on, Info("saved") is kept as "info: saved"; with it off, the line is dropped.
void Line(std::string_view level, std::string_view line) {
  std::lock_guard lock(logMutex);
  if (logCapture) logLines.push_back(std::string(level) + ": " + std::string(line));
}
}  // namespace

namespace engine {
__attribute__((weak)) void Log::Info(std::string_view line) {
  Line("info", line);
}
__attribute__((weak)) void Log::Warning(std::string_view line) {
  Line("warning", line);
}
__attribute__((weak)) bool Log::OpenFile(const std::string&) {
  return false;
}
__attribute__((weak)) void Log::CloseFile() {}
__attribute__((weak)) void Log::SetQuiet(bool) {}
// Switching capture off keeps the lines gathered so far.
__attribute__((weak)) void Log::SetCapture(bool on) {
  std::lock_guard lock(logMutex);
  logCapture = on;
}
__attribute__((weak)) std::vector<std::string> Log::TakeCaptured() {
  std::lock_guard lock(logMutex);
  // Taking and emptying under one lock loses no line logged meanwhile; a second call returns only
  // newer ones.
  return std::exchange(logLines, {});
}
}  // namespace engine
