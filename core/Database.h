#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "core/LifeToken.h"
#include "engine/Component.h"
#include "engine/Preferences.h"

// The stored list texts, one bit each.
enum class StoredList : unsigned { Item = 1, Count = 2, Fcount = 4, Work = 8, Locks = 16, Goods = 32, Times = 64 };

// Keeps the typed state a stored list text is joined from.
class StoredListSource {
 public:
  virtual void JoinList(StoredList list, std::string& out) const = 0;

 protected:
  ~StoredListSource() = default;
};

// The save store: one field per stored key, read once at creation and written every frame,
// where a frame writes only the keys whose value changed since the last one. Every other
// component reads and writes these fields directly.
class Database : public engine::ComponentOf<Database> {
 public:
  static constexpr const char* kType = "Database";
  static constexpr int kKeyCount = 47;

  Database();

  // A stored key: its name, the field it keeps, and the value a save without it reads.
  struct Key {
    const char* name;
    std::variant<int Database::*, std::string Database::*> field;
    int intDefault = 0;
    const char* textDefault = "";

    bool IsText() const { return std::holds_alternative<std::string Database::*>(field); }
  };
  // Every stored key in the save table's order: the one list of them.
  static const std::array<Key, kKeyCount>& Keys();

  int maxId = 0;
  int play = 0;
  int award = 0;
  int awardCount = 0;
  std::string awardTime = "0,0,0,0,0,0";
  int tutorialCount = 0;
  int endCount = 0;
  int quest1_1 = 0, quest2_1 = 0, quest2_2 = 0, quest3_1 = 0, quest3_2 = 0, quest3_3 = 0, quest4_1 = 0, quest4_2 = 0,
      quest4_3 = 0;
  int count1_1 = 0, count2_1 = 0, count2_2 = 0, count3_1 = 0, count3_2 = 0, count3_3 = 0, count4_1 = 0, count4_2 = 0,
      count4_3 = 0;
  int build = 0;
  int money = 0;
  int cash = 0;
  int reduceTime = 1;
  int sellPrice = 1;
  int package_Ads = 0;
  int allMoney = 0;
  int allProduction = 0;
  int score = 0;
  int xrow = 0;
  int yrow = 0;
  int all = 0;
  int size = 0;
  int bmute = 0;
  int smute = 0;

  // Reads every key with its default; every field is set.
  void DataLoad();
  void DataLoad(const engine::PreferencesStore& store);
  // Writes every field under its key, in table order: into a store that the last save did
  // not write (or after a load) all of them, otherwise those that changed since.
  void DataSave();
  void DataSave(engine::PreferencesStore& store) const;

  // The stored list texts; a new text is copied into the room of the old one, and wins
  // over a join still pending for that list.
  const std::string& ItemText() const { return Fresh(StoredList::Item, item); }
  void ItemText(std::string_view v) { Set(StoredList::Item, item, v); }
  const std::string& Count() const { return Fresh(StoredList::Count, count); }
  void Count(std::string_view v) { Set(StoredList::Count, count, v); }
  const std::string& Fcount() const { return Fresh(StoredList::Fcount, fcount); }
  void Fcount(std::string_view v) { Set(StoredList::Fcount, fcount, v); }
  const std::string& Work() const { return Fresh(StoredList::Work, work); }
  void Work(std::string_view v) { Set(StoredList::Work, work, v); }
  const std::string& Locks() const { return Fresh(StoredList::Locks, locks); }
  void Locks(std::string_view v) { Set(StoredList::Locks, locks, v); }
  const std::string& Goods() const { return Fresh(StoredList::Goods, goods); }
  void Goods(std::string_view v) { Set(StoredList::Goods, goods, v); }
  const std::string& Times() const { return Fresh(StoredList::Times, times); }
  void Times(std::string_view v) { Set(StoredList::Times, times, v); }

  // The typed state behind `list` has changed in `source`: its text is joined from there
  // when it is next read or saved, once however often it was marked. A mark from another
  // source first joins what the previous one left pending; a source whose `life` has
  // ended leaves the last text it joined.
  void MarkChanged(StoredList list, const StoredListSource& source, const LifeToken& life);
  // Joins every list marked changed now.
  void JoinChangedLists() const;

  // The store used by DataLoad() and DataSave(); the engine's when unset.
  engine::PreferencesStore* store = nullptr;

 private:
  engine::PreferencesStore& Store();
  const std::string& Fresh(StoredList list, const std::string& text) const {
    if (changed_ & static_cast<unsigned>(list)) JoinChangedLists();
    return text;
  }
  void Set(StoredList list, std::string& text, std::string_view v) {
    changed_ &= ~static_cast<unsigned>(list);
    unsaved_ |= static_cast<unsigned>(list);
    text.assign(v);
  }

  // Joined on read from the source's typed state, so a const reader may fill them.
  mutable std::string item;
  mutable std::string count;
  mutable std::string fcount;
  mutable std::string work;
  mutable std::string locks;
  mutable std::string goods;
  mutable std::string times;
  mutable unsigned changed_ = 0;
  // The list texts set or joined since the last save wrote them.
  mutable unsigned unsaved_ = 0;
  // The store the last save wrote, and the numbers and calendar end it wrote there. A copy
  // has written nowhere yet.
  struct Saved {
    const engine::PreferencesStore* store = nullptr;
    std::array<int, kKeyCount> ints{};
    std::string awardTime;
    Saved() = default;
    Saved(const Saved&) {}
    Saved& operator=(const Saved&) {
      store = nullptr;
      return *this;
    }
  };
  mutable Saved saved_;
  static unsigned ListBit(std::string Database::*field);
  const StoredListSource* source_ = nullptr;
  std::weak_ptr<void> sourceLife_;
};
