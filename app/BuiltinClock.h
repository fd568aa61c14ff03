#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "engine/WebFetch.h"

// The clock endpoint of headless runs: answers like the bundled server, from a time
// that a script sets and that runs on with the engine's real time.
class BuiltinClock {
 public:
  // Starts at the machine's local time.
  BuiltinClock();
  void Set(int year, int month, int day, int hour, int minute, int second, double realNow);
  // Saturates at about 3000 years either way, so that no run of jumps overflows.
  void Add(long long seconds);
  static constexpr long long kMaxOffset = 100'000'000'000LL;
  // The next request fails.
  void FailNext() { failNext_ = true; }
  // The next request is answered with this text verbatim.
  void RawNext(std::string text) { raw_ = std::move(text); }
  engine::WebResult Answer(double realNow);
  // The same into `reply`, reusing its storage: a steady run of answers allocates nothing.
  void Answer(double realNow, engine::WebResult& reply);
  // "YYYY/MM/DD HH:MM:SS" of the time it would answer now.
  std::string Format(double realNow) const;
  void Format(double realNow, std::string& out) const;

 private:
  long long base_ = 0;  // seconds since 1970 in the civil calendar (no time zone)
  double setAt_ = 0;    // engine real time when base_ was set
  long long offset_ = 0;
  bool failNext_ = false;
  std::optional<std::string> raw_;
};
