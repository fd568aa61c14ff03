#pragma once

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
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;
};
