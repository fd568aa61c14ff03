/*
 * Writes number and group lists as separated text and reads them back into arrays the caller has
 * already sized. Parsing never resizes the target: surplus parts are counted and dropped, and
 * elements without a usable part keep their values, so defaults should be filled in beforehand.
 */
#include "core/SaveLists.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/DateTime.h"
#include "core/TextParts.h"

std::string SaveLists::JoinInts(const std::vector<int>& values) {
  std::string out;
  JoinIntsInto(values, out);
  return out;
}

void SaveLists::JoinIntsInto(const std::vector<int>& values, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out.push_back(',');
    fmt::format_to(std::back_inserter(out), "{}", values[i]);
  }
}

// `p` counts from 1 so that each sixth value is followed by "/": the values 1 to 7 give
// "1,2,3,4,5,6/7". No separator follows the last value.
void SaveLists::JoinRunsOfSixInto(const std::vector<int>& values, std::string& out) {
  out.clear();
  const std::size_t n = values.size();
  for (std::size_t p = 1; p <= n; ++p) {
    fmt::format_to(std::back_inserter(out), "{}", values[p - 1]);
    if (p < n) out.push_back(p % 6 == 0 ? '/' : ',');
  }
}

std::string SaveLists::JoinGroups(const std::vector<std::string>& groups) {
  std::string out;
  JoinGroupsInto(groups, out);
  return out;
}

void SaveLists::JoinGroupsInto(const std::vector<std::string>& groups, std::string& out) {
  // Starting from the group count leaves room for the separators, so the appends need no further
  // growth.
  std::size_t total = groups.size();
  for (const auto& g : groups) total += g.size();
  out.clear();
  out.reserve(total);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i) out.push_back('/');
    out += groups[i];
  }
}

std::string SaveLists::Report::Describe() const {
  if (empty) return "the list is empty";
  std::string s;
  if (badParts) s += fmt::format("{} of {} parts are no decimal integer", badParts, parts);
  if (droppedParts) {
    if (!s.empty()) s += "; ";
    s += fmt::format("{} parts beyond the array's end were dropped", droppedParts);
  }
  return s;
}

// Parsing "5,x,7,8" into three zeros gives 5, 0, 7 and reports one bad and one dropped part. Empty
// text returns early and changes nothing.
SaveLists::Report SaveLists::ParseInts(std::string_view text, std::vector<int>& out) {
  Report r;
  if (text.empty()) {
    r.empty = true;
    return r;
  }
  ForEachPart(text, ",", [&](std::string_view part) {
    const std::size_t index = static_cast<std::size_t>(r.parts++);
    int v = 0;
    if (index >= out.size()) {
      ++r.droppedParts;
    } else if (DateTime::ParseInt(part, v)) {
      out[index] = v;
    } else {
      ++r.badParts;
    }
  });
  return r;
}

// The contents of a group are not checked here, so only dropped parts can make this report fail
// ok().
SaveLists::Report SaveLists::ParseGroups(std::string_view text, std::vector<std::string>& out) {
  Report r;
  ForEachPart(text, "/", [&](std::string_view part) {
    const std::size_t index = static_cast<std::size_t>(r.parts++);
    if (index < out.size())
      out[index].assign(part);
    else
      ++r.droppedParts;
  });
  return r;
}
