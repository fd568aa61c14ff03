/*
 * Turns a constant table of items into the records held in `items`. Awake registers the catalogue;
 * Start finds the settings and the stock list on the "GameManager" object and hands them to Build.
 * Build scales each row and passes it to Add, which loads the icon and appends the record. Rows
 * are appended in id order, so position and id agree after a Build. The static lookups read the
 * table directly and give unscaled values, even before Start has run.
 */
#include "core/ItemDatabase.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "core/Database.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"

// The latest catalogue to wake takes this over; it is null before that and after the registered
// one is destroyed.
ItemDatabase* ItemDatabase::instance = nullptr;

namespace {

// Position k of `need` pairs with position k of `needCount`: the Iron row, {3, 5, 0} with {1, 3,
// 0}, takes 1 of item 3 and 3 of item 5. Raising kMaxId needs a new row too, because a row left
// out would have a null name, which cannot be made into a std::string.
struct Row {
  const char* name;
  int base;    // production seconds before the divisor
  int factor;  // price before the multiplier
  int need[3];
  int needCount[3];
  int build[2];
};

// Indexed by item id.
constexpr std::array<Row, ItemDatabase::kMaxId + 1> kRows = {{
    {"", 0, 0, {0, 0, 0}, {0, 0, 0}, {0, 0}},
    {"Wood", 4, 1, {0, 0, 0}, {0, 0, 0}, {1, 0}},
    {"Stone", 4, 1, {0, 0, 0}, {0, 0, 0}, {1, 0}},
    {"Fire", 20, 3, {1, 0, 0}, {2, 0, 0}, {1, 2}},
    {"Plywood", 20, 3, {1, 0, 0}, {2, 0, 0}, {2, 0}},
    {"Iron Ore", 40, 1, {0, 0, 0}, {0, 0, 0}, {2, 4}},
    {"Copper Ore", 40, 1, {0, 0, 0}, {0, 0, 0}, {2, 4}},
    {"Iron", 100, 7, {3, 5, 0}, {1, 3, 0}, {2, 4}},
    {"Copper", 100, 7, {3, 6, 0}, {1, 3, 0}, {2, 4}},
    {"Copper Nail", 560, 9, {8, 0, 0}, {1, 0, 0}, {7, 4}},
    {"Iron Sawtooth", 1200, 8, {7, 0, 0}, {1, 0, 0}, {7, 4}},
    {"lithium", 1200, 17, {10, 0, 0}, {2, 0, 0}, {7, 4}},
    {"Battery", 3000, 90, {11, 0, 0}, {5, 0, 0}, {7, 22}},
    {"Rebar", 3600, 85, {7, 9, 0}, {3, 5, 0}, {7, 23}},
    {"Silver Ore", 1200, 105, {10, 12, 0}, {2, 1, 0}, {13, 22}},
    {"Gold Ore", 1200, 105, {10, 12, 0}, {2, 1, 0}, {13, 23}},
    {"Silver", 3600, 215, {3, 14, 0}, {1, 2, 0}, {13, 19}},
    {"Gold", 3600, 215, {3, 15, 0}, {1, 2, 0}, {13, 19}},
    {"Semiconductor", 7200, 500, {8, 16, 17}, {5, 1, 1}, {13, 19}},
    {"Copper Screw", 1200, 15, {8, 0, 0}, {2, 0, 0}, {7, 4}},
    {"Petroleum", 1200, 55, {3, 29, 0}, {5, 1, 0}, {13, 19}},
    {"Plastic", 2400, 120, {20, 0, 0}, {2, 0, 0}, {13, 19}},
    {"Reinforced Plywood", 1200, 10, {4, 0, 0}, {3, 0, 0}, {1, 4}},
    {"Brick", 1200, 6, {2, 0, 0}, {5, 0, 0}, {2, 4}},
    {"Iron Screw", 1200, 15, {7, 0, 0}, {2, 0, 0}, {7, 4}},
    {"Nickel", 1200, 17, {10, 0, 0}, {2, 0, 0}, {22, 23}},
    {"Specialty Steel", 3600, 65, {7, 25, 0}, {1, 3, 0}, {21, 0}},
    {"High Capacity Battery", 7200, 400, {12, 21, 8}, {3, 1, 1}, {21, 26}},
    {"Semiconductor Chip", 7200, 1000, {18, 21, 24}, {1, 3, 5}, {21, 26}},
    {"Gear", 1800, 36, {7, 24, 0}, {3, 1, 0}, {8, 22}},
    {"Prepreg", 2400, 120, {20, 0, 0}, {2, 0, 0}, {22, 23}},
    {"Tool", 2400, 195, {21, 26, 0}, {1, 1, 0}, {21, 26}},
    {"CPU", 10800, 1500, {28, 30, 17}, {1, 1, 1}, {31, 36}},
    {"RAM", 10800, 1500, {28, 30, 17}, {1, 1, 1}, {31, 37}},
    {"SSD", 10800, 1500, {28, 30, 17}, {1, 1, 1}, {31, 38}},
    {"Computer", 14400, 4700, {32, 33, 34}, {1, 1, 1}, {31, 27}},
    {"Factory Design Drawings1", 18000, 200, {43, 44, 45}, {1, 1, 1}, {39, 0}},
    {"Factory Design Drawings2", 18000, 200, {43, 44, 46}, {1, 1, 1}, {39, 0}},
    {"Factory Design Drawings3", 18000, 200, {43, 44, 47}, {1, 1, 1}, {39, 0}},
    {"Drawing Factory Parts", 0, 10, {0, 0, 0}, {0, 0, 0}, {0, 0}},
    {"Old blueprint", 0, 100, {0, 0, 0}, {0, 0, 0}, {0, 0}},
    {"Blueprint", 0, 150, {0, 0, 0}, {0, 0, 0}, {0, 0}},
    {"Bundle of blueprints", 0, 200, {0, 0, 0}, {0, 0, 0}, {0, 0}},
    {"Advanced blueprints-1", 0, 10, {0, 0, 0}, {0, 0, 0}, {0, 0}},
    {"Advanced blueprints-2", 0, 10, {0, 0, 0}, {0, 0, 0}, {0, 0}},
    {"Amethyst piece", 0, 10, {0, 0, 0}, {0, 0, 0}, {0, 0}},
    {"Amethyst", 0, 10, {0, 0, 0}, {0, 0, 0}, {0, 0}},
    {"Black amethyst", 0, 10, {0, 0, 0}, {0, 0, 0}, {0, 0}},
}};

}  // namespace

// The copy gets its own records but shares the component pointers, and it is not registered until
// its own Awake runs.
ItemDatabase::ItemDatabase(const ItemDatabase& other)
    : ComponentOf(other), items(other.items), db(other.db), gm(other.gm), maxId(other.maxId) {}

ItemDatabase::~ItemDatabase() {
  // Destroying an unregistered copy must not clear the pointer to the catalogue still in use.
  if (instance == this) instance = nullptr;
}

void ItemDatabase::Awake() {
  instance = this;
  maxId = kMaxId;
}

void ItemDatabase::Start() {
  engine::GameObject* central = gameObject().scene().Find("GameManager");
  gm = central ? central->GetComponent<GameManager>() : nullptr;
  // A database that is already set is kept; only an empty pointer is looked up.
  if (!db && central) db = central->GetComponent<Database>();
  // Without a database both settings are 1, which leaves times and prices at their table values.
  const int reduceTime = db ? db->reduceTime : 1;
  const int sellPrice = db ? db->sellPrice : 1;
  if (reduceTime < 0)
    engine::Log::Warning(
        fmt::format("ItemDatabase: stored reduceTime {} is negative; production times are 0", reduceTime));
  // Stands in when there is no manager, so every stock copy becomes 0.
  static const std::vector<int> noStock;
  Build(reduceTime, sellPrice, gm ? gm->item : noStock, &engine().resources);
}

int ItemDatabase::BaseTime(int id) {
  return id >= 0 && id <= kMaxId ? kRows[id].base : 0;
}
std::string ItemDatabase::Name(int id) {
  return id >= 0 && id <= kMaxId ? std::string(kRows[id].name) : std::string();
}
int ItemDatabase::PriceFactor(int id) {
  return id >= 0 && id <= kMaxId ? kRows[id].factor : 0;
}

// Testing the divisor first avoids a division by zero. The division drops the fraction: 20 seconds
// with a setting of 3 gives 6, and 4 seconds with a setting of 5 gives 0.
int ItemDatabase::ReducedTime(int base, int reduceTime) {
  return reduceTime > 0 ? base / reduceTime : 0;
}

// The product is taken in 64 bits because it can pass the int range before the clamp: 4700 times
// 500000 is 2350000000, which becomes 2147483647.
int ItemDatabase::ScaledPrice(int factor, int sellPrice) {
  const std::int64_t p = std::int64_t{factor} * sellPrice;
  return static_cast<int>(
      std::clamp<std::int64_t>(p, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void ItemDatabase::Build(int reduceTime, int sellPrice, const std::vector<int>& stock,
                         const engine::Resources* resources) {
  // Clearing first lets a rebuild replace the old records instead of appending a second set behind
  // them.
  items.clear();
  items.reserve(kRows.size());
  for (int id = 0; id <= kMaxId; ++id) {
    const Row& r = kRows[id];
    // A short stock list is allowed: with 10 entries, ids 1 to 9 take their stock and ids from 10
    // up get 0. Entry 0 ignores the list.
    const int stockCopy = id > 0 && static_cast<std::size_t>(id) < stock.size() ? stock[id] : 0;
    Add(id > 0 ? 1 : 0, id, ReducedTime(r.base, reduceTime), r.name, id > 0 ? ScaledPrice(r.factor, sellPrice) : 0,
        stockCopy, r.need[0], r.need[1], r.need[2], r.needCount[0], r.needCount[1], r.needCount[2], r.build[0],
        r.build[1], resources);
  }
}

void ItemDatabase::Add(int itemValue, int id, int timeValue, std::string itemName, int itemPrice, int itemCount,
                       int itemNeed1, int itemNeed2, int itemNeed3, int need1Count, int need2Count, int need3Count,
                       int bItemNeed1, int bItemNeed2, const engine::Resources* resources) {
  // The id is not compared with the record's position, so callers must append in id order for
  // `items[id]` to find the right item.
  if (id < 0) return;
  // Item 7 loads "ItemIcons/7"; entry 0, or a build without resources, gets a null icon.
  const engine::Sprite* icon = id > 0 && resources ? resources->LoadSprite(fmt::format("ItemIcons/{}", id)) : nullptr;
  items.emplace_back(itemValue, id, timeValue, std::move(itemName), itemPrice, itemCount, icon, itemNeed1, itemNeed2,
                     itemNeed3, need1Count, need2Count, need3Count, bItemNeed1, bItemNeed2);
}
