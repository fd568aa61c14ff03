/*
 * Keeps a civil time as a count of seconds and writes it as the text of a web reply. Set ties
 * base_ to the caller's real time, Add shifts offset_, and Format adds the two to the whole
 * seconds gone by since Set. Answer spends a pending failure first, then a pending raw text, and
 * otherwise sends the formatted time.
 */
#include "app/BuiltinClock.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian), valid for any year.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Integer division truncates toward zero, so a negative year is shifted first to round down:
  // year -1 gives (-1 - 399) / 400 = -1, which keeps yoe within 0 to 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  // Undoes DaysFromCivil. Day 0 becomes 719468, then era 4, doe 135080, yoe 369, doy 306 and mp
  // 10, which is 1 January; years start in March here, so 1969 goes up to 1970.
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
}

}  // namespace

BuiltinClock::BuiltinClock() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  Set(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0);
}

void BuiltinClock::Set(int year, int month, int day, int hour, int minute, int second, double realNow) {
  base_ = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600LL +
          minute * 60LL + second;
  setAt_ = realNow;
  offset_ = 0;
}

void BuiltinClock::Add(long long seconds) {
  // Clamped before the sum as well, since offset_ plus an unbounded argument could overflow before
  // the second clamp applies.
  seconds = std::clamp(seconds, -kMaxOffset, kMaxOffset);
  offset_ = std::clamp(offset_ + seconds, -kMaxOffset, kMaxOffset);
}

std::string BuiltinClock::Format(double realNow) const {
  std::string out;
  Format(realNow, out);
  return out;
}

void BuiltinClock::Format(double realNow, std::string& out) const {
  long long t =
      base_ + offset_ + static_cast<long long>(std::floor(realNow - setAt_ + 1e-6));  // frames of 1/60 s sum just short
  // Rounds down so that secs stays within 0 to 86399: t = -1 gives day -1 and 23:59:59.
  long long days = t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
  long long secs = t - days * 86400;
  long long y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  out.clear();
  fmt::format_to(std::back_inserter(out), "{:04}/{:02}/{:02} {:02}:{:02}:{:02}", y, m, d, secs / 3600, secs / 60 % 60,
                 secs % 60);
}

engine::WebResult BuiltinClock::Answer(double realNow) {
  engine::WebResult r;
  Answer(realNow, r);
  return r;
}

void BuiltinClock::Answer(double realNow, engine::WebResult& reply) {
  reply.body.clear();
  reply.error.clear();
  if (failNext_) {
    failNext_ = false;
    reply.ok = false;
    reply.status = 0;
    reply.error.assign("clock endpoint failed (scripted)");
    return;
  }
  reply.ok = true;
  reply.status = 200;
  if (raw_) {
    reply.body.assign(*raw_);
    raw_.reset();
    return;
  }
  Format(realNow, reply.body);
}
