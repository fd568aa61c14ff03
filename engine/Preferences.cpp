/*
 * Holds the values in one map and mirrors each real change into a second map of changed keys,
 * which a backend empties once it has committed them. Both setters return before marking when the
 * stored value already matches, so only differing writes reach that second map.
 */
#include "engine/Preferences.h"

namespace engine {

int PreferencesStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // A key that holds text counts as absent here: the default comes back and nothing is converted.
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return defaultValue;
}

std::string PreferencesStore::GetString(std::string_view key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return defaultValue;
}

void PreferencesStore::SetInt(std::string_view key, int value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (auto* v = std::get_if<int>(&it->second); v && *v == value) return;
    // Also replaces a text stored under this key, so a key can change its kind.
    it->second = value;
  } else {
    it = values_.emplace(std::string(key), value).first;
  }
  MarkDirty(it->first, it->second);
}

void PreferencesStore::SetString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (auto* v = std::get_if<std::string>(&it->second)) {
      if (*v == value) return;
      v->assign(value);  // into the stored text's own buffer
    } else {
      it->second = std::string(value);
    }
  } else {
    it = values_.emplace(std::string(key), std::string(value)).first;
  }
  MarkDirty(it->first, it->second);
}

void PreferencesStore::MarkDirty(const std::string& key, const PrefValue& value) {
  if (auto it = dirty_.find(key); it != dirty_.end())
    it->second = value;
  else
    spareDirty_[value.index()].Take(dirty_, key)->second = value;
}

void PreferencesStore::ClearDirty() {
  // The spare list is picked by the kind held now: a key first changed as an integer and then as
  // text goes to the text list.
  for (auto it = dirty_.begin(); it != dirty_.end();) it = spareDirty_[it->second.index()].Erase(dirty_, it);
}

// Going through the setters leaves equal values unmarked; keys that `other` lacks stay as they
// are.
void PreferencesStore::CopyFrom(const PreferencesStore& other) {
  for (auto& [key, value] : other.values()) {
    if (auto* i = std::get_if<int>(&value))
      SetInt(key, *i);
    else
      SetString(key, std::get<std::string>(value));
  }
}

}  // namespace engine
