#include "core/SiteProgress.h"

#include <charconv>

namespace {

// A finished job marks the lists of every slot for the next save: the join of 189 slots
// runs in the frame a long clock jump lands, so it appends digits without formatting.
void Append(std::string& out, int value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace

void SiteProgress::JoinCounts(const std::vector<SiteProgress>& slots, Count field, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i) out.push_back(',');
    Append(out, slots[i].*field);
  }
}

void SiteProgress::JoinRecords(const std::vector<SiteProgress>& slots, Record field, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::array<int, 6>& r = slots[i].*field;
    if (i) out.push_back('/');
    for (std::size_t k = 0; k < r.size(); ++k) {
      if (k) out.push_back(',');
      Append(out, r[k]);
    }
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
