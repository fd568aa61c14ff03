#pragma once

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "engine/SqlitePreferences.h"
#include "sites/SiteRows5to38.h"
#include "tests/support/PlayedSave.h"

// A save past the first run with every site of the town built and producing, for the tests
// and benchmarks that measure a busy town: six jobs queued at each, the running one ending
// a year from now (the clock endpoint's local time), so nothing finishes while they look.
// Today's calendar award is taken, so the calendar does not open over the town.
inline void WriteProducingSave(const std::string& file) {
  engine::SqlitePreferences p(file);
  PlayedSave{}.WriteTo(p);
  p.SetInt("award", 1);
  p.SetString("awardTime", "2099,1,1,0,0,0");
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string end = fmt::format("{},{},{},{},{},0", local.tm_year + 1901, local.tm_mon + 1,
                                      std::min(local.tm_mday, 28), local.tm_hour, local.tm_min);
  // The per-site lists have a slot for each of four copies of every product.
  constexpr std::size_t kSlots = 189;
  std::vector<int> built(kSlots, 0), queued(kSlots, 0);
  std::vector<std::string> ends(kSlots, "0,0,0,0,0,0");
  for (const FactorySiteConfig& r : AllSiteRows()) {
    const auto at = std::size_t(r.dbNum);
    built.at(at) = 1;
    queued.at(at) = 6;
    ends.at(at) = end;
  }
  p.SetString("locks", fmt::format("{}", fmt::join(built, ",")));
  p.SetString("work", fmt::format("{}", fmt::join(built, ",")));
  p.SetString("count", fmt::format("{}", fmt::join(queued, ",")));
  p.SetString("fcount", fmt::format("{}", fmt::join(std::vector<int>(kSlots, 0), ",")));
  p.SetString("times", fmt::format("{}", fmt::join(ends, "/")));
  p.Flush();
}
