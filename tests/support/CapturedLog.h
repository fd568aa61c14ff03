#pragma once

#include <string>
#include <vector>

#include "engine/Log.h"

// For the life of a test: log lines are captured (and kept off stderr), starting empty.
struct CapturedLog {
  CapturedLog() {
    engine::Log::SetQuiet(true);
    engine::Log::SetCapture(true);
    engine::Log::TakeCaptured();
  }
  ~CapturedLog() {
    engine::Log::SetCapture(false);
    engine::Log::SetQuiet(false);
  }
  // The lines captured since the start or the last call.
  std::vector<std::string> Take() { return engine::Log::TakeCaptured(); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;
};
