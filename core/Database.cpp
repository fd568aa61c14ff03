/*
 * Copies the game's saved values between member fields and a preferences store, driven by one
 * table that pairs each key with a member pointer. A load fills the fields and forgets what was
 * last written, so the save after it is a full one; later saves to the same store write only
 * differences. The list texts are built lazily: a source marks a list in changed_, the join turns
 * that mark into an unsaved_ bit, and a save writes the text and clears the bit.
 */
#include "core/Database.h"

#include <fmt/format.h>

#include <array>
#include <utility>
#include <variant>

#include "engine/Engine.h"
#include "engine/Log.h"

const std::array<Database::Key, Database::kKeyCount>& Database::Keys() {
  using D = Database;
  // The position in this table is also the slot in saved_.ints. Too many entries do not compile,
  // but too few leave a last Key with a null name, so kKeyCount must change together with the
  // list.
  static const std::array<Key, Database::kKeyCount> keys = {{
      {"maxId", &D::maxId},
      {"play", &D::play},
      {"award", &D::award},
      {"awardCount", &D::awardCount},
      {"awardTime", &D::awardTime, 0, "0,0,0,0,0,0"},
      {"tutorialCount", &D::tutorialCount},
      {"endCount", &D::endCount},
      {"quest1_1", &D::quest1_1},
      {"quest2_1", &D::quest2_1},
      {"quest2_2", &D::quest2_2},
      {"quest3_1", &D::quest3_1},
      {"quest3_2", &D::quest3_2},
      {"quest3_3", &D::quest3_3},
      {"quest4_1", &D::quest4_1},
      {"quest4_2", &D::quest4_2},
      {"quest4_3", &D::quest4_3},
      {"count1_1", &D::count1_1},
      {"count2_1", &D::count2_1},
      {"count2_2", &D::count2_2},
      {"count3_1", &D::count3_1},
      {"count3_2", &D::count3_2},
      {"count3_3", &D::count3_3},
      {"count4_1", &D::count4_1},
      {"count4_2", &D::count4_2},
      {"count4_3", &D::count4_3},
      {"build", &D::build},
      {"money", &D::money},
      {"cash", &D::cash},
      {"reduceTime", &D::reduceTime, 1},
      {"sellPrice", &D::sellPrice, 1},
      {"package_Ads", &D::package_Ads},
      {"allMoney", &D::allMoney},
      {"allProduction", &D::allProduction},
      {"score", &D::score},
      {"xrow", &D::xrow},
      {"yrow", &D::yrow},
      {"all", &D::all},
      {"size", &D::size},
      {"bmute", &D::bmute},
      {"smute", &D::smute},
      {"item", &D::item},
      {"count", &D::count},
      {"fcount", &D::fcount},
      {"work", &D::work},
      {"locks", &D::locks},
      {"goods", &D::goods},
      {"times", &D::times},
  }};
  return keys;
}

Database::Database() {
  // The casts pick the overloads without a parameter.
  Bind("DataLoad", static_cast<void (Database::*)()>(&Database::DataLoad));
  Bind("DataSave", static_cast<void (Database::*)()>(&Database::DataSave));
}

engine::PreferencesStore& Database::Store() {
  return store ? *store : engine().prefs();
}

void Database::DataLoad() {
  DataLoad(Store());
}

void Database::DataLoad(const engine::PreferencesStore& s) {
  // What is loaded replaces whatever was waiting to be joined, and the next save writes
  // every key.
  changed_ = 0;
  // Null never equals the address of a real store, which forces the full save. Old unsaved_ bits
  // may stay: a full save ignores them and then clears them.
  saved_.store = nullptr;
  for (const auto& k : Keys()) {
    // A value of the other kind would read as the default without a word.
    auto stored = s.values().find(std::string_view(k.name));
    // A key that is absent takes its default without a warning.
    const bool wantsInt = !k.IsText();
    if (stored != s.values().end() && std::holds_alternative<int>(stored->second) != wantsInt)
      engine::Log::Warning(fmt::format("save: stored key '{}' holds {} where {} belongs; using {}", k.name,
                                       wantsInt ? "a text" : "a number", wantsInt ? "a number" : "a text",
                                       wantsInt ? std::to_string(k.intDefault) : fmt::format("\"{}\"", k.textDefault)));
    if (auto* f = std::get_if<int Database::*>(&k.field))
      this->*(*f) = s.GetInt(k.name, k.intDefault);
    else
      this->*std::get<std::string Database::*>(k.field) = s.GetString(k.name, k.textDefault);
  }
}

void Database::DataSave() {
  DataSave(Store());
}

void Database::DataSave(engine::PreferencesStore& s) const {
  // Pending marks must become texts and unsaved_ bits before the loop tests those bits.
  JoinChangedLists();
  // Must be read before the next line overwrites the pointer. Saving to A, then B, then A again
  // writes everything each time, since only the last store is remembered.
  const bool all = saved_.store != &s;
  saved_.store = &s;
  for (std::size_t i = 0; i < Keys().size(); ++i) {
    const Key& k = Keys()[i];
    if (auto* f = std::get_if<int Database::*>(&k.field)) {
      const int value = this->*(*f);
      // The slots start at 0, so without `all` a first value of 0 would never reach a new store.
      if (!all && saved_.ints[i] == value) continue;
      saved_.ints[i] = value;
      s.SetInt(k.name, value);
      continue;
    }
    const auto field = std::get<std::string Database::*>(k.field);
    const std::string& text = this->*field;
    // This text has no list bit, so the branch below would skip it in every partial save.
    if (field == &Database::awardTime) {
      // Written directly by the calendar: compared with what was saved.
      if (!all && saved_.awardTime == text) continue;
      saved_.awardTime.assign(text);
    } else {
      const unsigned bit = ListBit(field);
      if (!all && !(unsaved_ & bit)) continue;
    }
    s.SetString(k.name, text);
  }
  unsaved_ = 0;
}

unsigned Database::ListBit(std::string Database::*field) {
  struct Entry {
    std::string Database::*field;
    StoredList list;
  };
  // A list text without a row here gets 0 and is then written only by full saves; the table in
  // JoinChangedLists needs a row for it as well.
  static constexpr Entry kLists[] = {{&Database::item, StoredList::Item},     {&Database::count, StoredList::Count},
                                     {&Database::fcount, StoredList::Fcount}, {&Database::work, StoredList::Work},
                                     {&Database::locks, StoredList::Locks},   {&Database::goods, StoredList::Goods},
                                     {&Database::times, StoredList::Times}};
  for (const Entry& e : kLists)
    if (e.field == field) return static_cast<unsigned>(e.list);
  return 0;
}

void Database::MarkChanged(StoredList list, const StoredListSource& source, const LifeToken& life) {
  // The address alone is not enough, because a new source can lie where an ended one was; the
  // expired token tells them apart. The join has to come before source_ changes, or old marks
  // would be joined from the new source.
  if (source_ != &source || sourceLife_.expired()) {
    JoinChangedLists();
    source_ = &source;
    sourceLife_ = life.weak();
  }
  changed_ |= static_cast<unsigned>(list);
}

void Database::JoinChangedLists() const {
  if (!changed_) return;
  // Cleared before joining, so a source that reads a list text back through its accessor does not
  // start the join again. Marks for Item and Work, 1 | 8 = 9, join just those two.
  const unsigned changed = std::exchange(changed_, 0u);
  if (!source_ || sourceLife_.expired()) return;
  struct Text {
    StoredList list;
    std::string& text;
  };
  for (const Text& t : {Text{StoredList::Item, item}, Text{StoredList::Count, count}, Text{StoredList::Fcount, fcount},
                        Text{StoredList::Work, work}, Text{StoredList::Locks, locks}, Text{StoredList::Goods, goods},
                        Text{StoredList::Times, times}})
    if (changed & static_cast<unsigned>(t.list)) {
      source_->JoinList(t.list, t.text);
      unsaved_ |= static_cast<unsigned>(t.list);
    }
}
