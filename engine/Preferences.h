#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

using PrefValue = std::variant<int, std::string>;

// Integers and strings by key. Values live in memory; a backend decides when changed
// keys reach disk. Writing an unchanged value is free.
class PreferencesStore {
 public:
  virtual ~PreferencesStore() = default;

  int GetInt(std::string_view key, int defaultValue) const;
  std::string GetString(std::string_view key, const std::string& defaultValue) const;
  void SetInt(std::string_view key, int value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
  const std::map<std::string, PrefValue, std::less<>>& values() const { return values_; }
  // Sets every value of `other` here (as changed keys).
  void CopyFrom(const PreferencesStore& other);

  // Called once per frame with the real time; commits changed keys when due.
  virtual void Tick(double /*realNow*/) {}
  // Commits changed keys now (quit, signals).
  virtual void Flush() {}

 protected:
  // Keys changed since the last commit.
  std::map<std::string, PrefValue, std::less<>> dirty_;
  std::map<std::string, PrefValue, std::less<>> values_;
};

// Keeps everything in memory only: tests and throw-away runs.
class MemoryPreferences : public PreferencesStore {
 public:
  void Flush() override { dirty_.clear(); }
};

}  // namespace engine
