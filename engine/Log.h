#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Information and warning lines to stderr and, once opened, to a log file.
class Log {
 public:
  static void Info(std::string_view line);
  static void Warning(std::string_view line);
  // Appends to this file from now on. A symbolic link or anything but a regular file is
  // not used: false, with a warning on the terminal that says why.
  static bool OpenFile(const std::string& path);
  static void CloseFile();
  // Silences stderr (the file still gets every line); headless tests use it.
  static void SetQuiet(bool quiet);
  // Whether information lines reach stderr too (they always reach the file); warnings
  // always do. The game sends them to the file only unless it runs with --verbose.
  static void SetInfoToTerminal(bool on);
  // The lines since the last TakeCaptured, when capturing (tests).
  static void SetCapture(bool on);
  static std::vector<std::string> TakeCaptured();
};

}  // namespace engine
