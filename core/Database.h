#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "engine/Component.h"
#include "engine/Preferences.h"

// The save store: one field per stored key, read once at creation and written in full
// every frame. Every other component reads and writes these fields directly.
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
  // Writes every field under its key, in table order.
  void DataSave();
  void DataSave(engine::PreferencesStore& store) const;

  // The stored list texts; a new text is copied into the room of the old one.
  const std::string& ItemText() const { return item; }
  void ItemText(std::string_view v) { item.assign(v); }
  // The former names of the stock list's accessors, which hid the type Item; kept until
  // the game manager calls the new ones.
  const std::string& Item() const { return ItemText(); }
  void Item(std::string_view v) { ItemText(v); }
  const std::string& Count() const { return count; }
  void Count(std::string_view v) { count.assign(v); }
  const std::string& Fcount() const { return fcount; }
  void Fcount(std::string_view v) { fcount.assign(v); }
  const std::string& Work() const { return work; }
  void Work(std::string_view v) { work.assign(v); }
  const std::string& Locks() const { return locks; }
  void Locks(std::string_view v) { locks.assign(v); }
  const std::string& Goods() const { return goods; }
  void Goods(std::string_view v) { goods.assign(v); }
  const std::string& Times() const { return times; }
  void Times(std::string_view v) { times.assign(v); }

  // The store used by DataLoad() and DataSave(); the engine's when unset.
  engine::PreferencesStore* store = nullptr;

 private:
  engine::PreferencesStore& Store();

  std::string item;
  std::string count;
  std::string fcount;
  std::string work;
  std::string locks;
  std::string goods;
  std::string times;
};
