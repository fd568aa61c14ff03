#include "app/Settings.h"

#include <fmt/format.h>
#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "app/InputFile.h"
#include "engine/Application.h"
#include "engine/Log.h"

namespace {

enum class Kind { Text, Url, UrlOrEmpty, Seconds, Timeout, Size, Flag };

constexpr double kMaxSeconds = 86400;
// A web request given less than a millisecond would have no limit at all.
constexpr double kMinTimeout = 0.001;
// Bounds for values that become an address or a path: far above any real one.
constexpr std::size_t kMaxUrl = 2048;
constexpr std::size_t kMaxPath = 4096;

struct Field {
  const char* table;
  const char* key;
  Kind kind;
  void* target;
  std::size_t maxBytes = 0;  // for strings; 0: any length
};

std::vector<Field> Fields(Settings& s) {
  return {
      {"web", "clock_url", Kind::Url, &s.clockUrl, kMaxUrl},
      {"web", "version_url", Kind::Url, &s.versionUrl, kMaxUrl},
      {"web", "timeout_seconds", Kind::Timeout, &s.timeoutSeconds},
      {"web", "ca_file", Kind::Text, &s.caFile, kMaxPath},
      {"web", "version_test_mode", Kind::Flag, &s.versionTestMode},
      // The ids are parts of the store pages' addresses.
      {"store", "host", Kind::UrlOrEmpty, &s.storeHost, kMaxUrl},
      {"store", "package_id", Kind::Text, &s.packageId, kMaxUrl},
      {"store", "developer_id", Kind::Text, &s.developerId, kMaxUrl},
      {"leaderboards", "score", Kind::Text, &s.leaderboardScore},
      {"leaderboards", "money", Kind::Text, &s.leaderboardMoney},
      {"leaderboards", "production", Kind::Text, &s.leaderboardProduction},
      {"ads", "app_id", Kind::Text, &s.adAppId},
      {"ads", "banner_unit_id", Kind::Text, &s.bannerUnitId},
      {"ads", "rewarded_unit_id", Kind::Text, &s.rewardedUnitId},
      {"ads", "house_countdown_seconds", Kind::Seconds, &s.houseAdCountdownSeconds},
      {"window", "width", Kind::Size, &s.windowWidth},
      {"window", "height", Kind::Size, &s.windowHeight},
      {"window", "fullscreen", Kind::Flag, &s.fullscreen},
  };
}

const char* Expected(Kind kind) {
  switch (kind) {
    case Kind::Text:
      return "a string";
    case Kind::Url:
      return "an http:// or https:// address";
    case Kind::UrlOrEmpty:
      return "an http:// or https:// address, or empty";
    case Kind::Seconds:
      return "a number of seconds from 0 to 86400";
    case Kind::Timeout:
      return "a number of seconds from 0.001 to 86400";
    case Kind::Size:
      return "a whole number of pixels, 1 or more";
    case Kind::Flag:
      return "true or false";
  }
  return "";
}

bool TooLong(const Field& f, const toml::node& node) {
  const auto* text = node.as_string();
  return f.maxBytes != 0 && text && text->get().size() > f.maxBytes;
}

// Stores the value into the field; false when its type or range is wrong.
bool Store(const Field& f, const toml::node& node) {
  switch (f.kind) {
    case Kind::Text:
      if (auto v = node.value_exact<std::string>(); v) {
        *static_cast<std::string*>(f.target) = *v;
        return true;
      }
      return false;
    case Kind::Url:
      if (auto v = node.value_exact<std::string>(); v && engine::IsBrowserUrl(*v)) {
        *static_cast<std::string*>(f.target) = *v;
        return true;
      }
      return false;
    case Kind::UrlOrEmpty:
      if (auto v = node.value_exact<std::string>(); v && (v->empty() || engine::IsBrowserUrl(*v))) {
        *static_cast<std::string*>(f.target) = *v;
        return true;
      }
      return false;
    case Kind::Seconds:
    case Kind::Timeout: {
      double seconds;
      if (auto i = node.value_exact<int64_t>()) {
        seconds = static_cast<double>(*i);
      } else if (auto d = node.value_exact<double>()) {
        seconds = *d;
      } else {
        return false;
      }
      // Bounded so that every conversion of it (to milliseconds, to frames) stays in range.
      const double least = f.kind == Kind::Timeout ? kMinTimeout : 0;
      if (!std::isfinite(seconds) || seconds < least || seconds > kMaxSeconds) return false;
      *static_cast<double*>(f.target) = seconds;
      return true;
    }
    case Kind::Size:
      if (auto i = node.value_exact<int64_t>(); i && *i >= 1 && *i <= 100000) {
        *static_cast<int*>(f.target) = static_cast<int>(*i);
        return true;
      }
      return false;
    case Kind::Flag:
      if (auto b = node.value_exact<bool>()) {
        *static_cast<bool*>(f.target) = *b;
        return true;
      }
      return false;
  }
  return false;
}

std::string Where(const std::string& name, const toml::node& node) {
  return fmt::format("{}:{}", name, node.source().begin.line);
}

}  // namespace

Settings::LoadResult Settings::Load(const std::string& path) {
  // Opened without blocking and read only when it is a regular file: a FIFO would hold the
  // start, a device would never end, and a folder reads as empty, all defaults with no word.
  InputFile file = InputFile::Open(path);
  std::string text;
  if (!file.ok()) {
    // Only a missing file means "use the defaults"; an unreadable one is an error.
    if (file.error() == ENOENT) return {};
    return {false, fmt::format("{}: cannot read the settings file: {}", path, file.problem()), {}};
  }
  if (!file.ReadAll(kMaxFileBytes, text))
    return {false, fmt::format("{}: cannot read the settings file: {}", path, file.problem()), {}};
  return Parse(text, path);
}

Settings::LoadResult Settings::Parse(const std::string& text, const std::string& name) {
  LoadResult result;
  toml::table root;
  try {
    root = toml::parse(text, name);
  } catch (const toml::parse_error& e) {
    result.ok = false;
    result.error = fmt::format("{}:{}: {}", name, e.source().begin.line, e.description());
    return result;
  }
  // Parse into a copy so that a bad file leaves the settings as they were.
  Settings next = *this;
  auto fields = Fields(next);
  // toml++ orders keys by name; messages are sorted back into file order.
  std::vector<std::pair<std::uint32_t, std::string>> warnings, errors;
  auto note = [&](auto& list, const toml::node& node, std::string text) {
    list.emplace_back(node.source().begin.line, fmt::format("{}: {}", Where(name, node), text));
  };
  for (auto&& [tableKey, tableNode] : root) {
    std::string tableName(tableKey.str());
    bool known = false;
    for (const auto& f : fields) known = known || tableName == f.table;
    if (!known) {
      note(warnings, tableNode, fmt::format("unknown setting '{}' ignored", tableName));
      continue;
    }
    const toml::table* table = tableNode.as_table();
    if (!table) {
      note(errors, tableNode, fmt::format("'{}' must be a table ([{}])", tableName, tableName));
      continue;
    }
    for (auto&& [key, node] : *table) {
      const Field* field = nullptr;
      for (const auto& f : fields) {
        if (tableName == f.table && key.str() == f.key) field = &f;
      }
      std::string full = fmt::format("{}.{}", tableName, key.str());
      if (!field) {
        note(warnings, node, fmt::format("unknown setting '{}' ignored", full));
      } else if (TooLong(*field, node)) {
        note(errors, node, fmt::format("'{}' is longer than {} bytes", full, field->maxBytes));
      } else if (!Store(*field, node)) {
        note(errors, node, fmt::format("'{}' must be {}", full, Expected(field->kind)));
      }
    }
  }
  auto byLine = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::stable_sort(errors.begin(), errors.end(), byLine);
  if (!errors.empty()) {
    result.ok = false;
    result.error = errors.front().second;
    return result;
  }
  std::stable_sort(warnings.begin(), warnings.end(), byLine);
  for (auto& [line, text] : warnings) {
    engine::Log::Warning(text);
    result.warnings.push_back(std::move(text));
  }
  *this = next;
  return result;
}
