#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/SpareNodes.h"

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
  using ValueMap = std::map<std::string, PrefValue, std::less<>>;
  // Records a key as changed since the last commit, with its value.
  void MarkDirty(const std::string& key, const PrefValue& value);
  // After a commit: no key is changed. The entries' nodes and buffers are kept for the
  // next changes, so that a commit cycle of the same keys allocates nothing.
  void ClearDirty();

  // Keys changed since the last commit.
  ValueMap dirty_;
  ValueMap values_;

 private:
  // The change list's nodes, by the kind of value they held (int, text): a text is
  // assigned into a kept text's buffer. 256 of each is more than the game stores.
  SpareNodes<ValueMap> spareDirty_[2] = {SpareNodes<ValueMap>(256), SpareNodes<ValueMap>(256)};
};

// Keeps everything in memory only: tests and throw-away runs.
class MemoryPreferences : public PreferencesStore {
 public:
  void Flush() override { ClearDirty(); }
};

}  // namespace engine
