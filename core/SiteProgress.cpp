#include "core/SiteProgress.h"

#include <fmt/format.h>

#include <iterator>

void SiteProgress::JoinCounts(const std::vector<SiteProgress>& slots, Count field, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i) out.push_back(',');
    fmt::format_to(std::back_inserter(out), "{}", slots[i].*field);
  }
}

void SiteProgress::JoinRecords(const std::vector<SiteProgress>& slots, Record field, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::array<int, 6>& r = slots[i].*field;
    if (i) out.push_back('/');
    fmt::format_to(std::back_inserter(out), "{},{},{},{},{},{}", r[0], r[1], r[2], r[3], r[4], r[5]);
  }
}

std::vector<int> SiteProgress::Column(const std::vector<SiteProgress>& slots, Count field) {
  std::vector<int> values;
  values.reserve(slots.size());
  for (const SiteProgress& p : slots) values.push_back(p.*field);
  return values;
}

std::vector<std::string> SiteProgress::RecordTexts(const std::vector<SiteProgress>& slots, Record field) {
  std::vector<std::string> texts;
  texts.reserve(slots.size());
  for (const SiteProgress& p : slots) texts.push_back(DateTime::Text(p.*field));
  return texts;
}
