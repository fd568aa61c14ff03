#pragma once

#include <string>
#include <vector>

#include "core/Item.h"
#include "engine/Component.h"

namespace engine {
class Resources;
}
class Database;
class GameManager;

// The fixed catalogue of the game's items, indexed by item id (entry 0 empty).
class ItemDatabase : public engine::ComponentOf<ItemDatabase> {
 public:
  static constexpr const char* kType = "ItemDatabase";
  static constexpr int kMaxId = 47;

  // The registered catalogue.
  static ItemDatabase* instance;

  std::vector<Item> items;
  Database* db = nullptr;
  GameManager* gm = nullptr;
  int maxId = kMaxId;

  ItemDatabase() = default;
  ItemDatabase(const ItemDatabase& other);
  ~ItemDatabase() override;

  void Awake() override;
  void Start() override;

  // Builds the 48 entries: times divided by `reduceTime`, prices times `sellPrice`,
  // stock copies from `stock` (missing entries count 0), icons from `resources`.
  void Build(int reduceTime, int sellPrice, const std::vector<int>& stock, const engine::Resources* resources);
  // Appends one record; a negative id adds nothing.
  void Add(int itemValue, int id, int timeValue, std::string itemName, int itemPrice, int itemCount, int itemNeed1,
           int itemNeed2, int itemNeed3, int need1Count, int need2Count, int need3Count, int bItemNeed1, int bItemNeed2,
           const engine::Resources* resources);

  // Base production time in seconds and price factor of an id, before the settings.
  static int BaseTime(int id);
  static int PriceFactor(int id);
  // The catalogue's name of an id; empty outside the catalogue.
  static std::string Name(int id);
  // `base` divided by the setting; a divisor of 0 or below makes every time 0.
  static int ReducedTime(int base, int reduceTime);
  // `factor` times the setting, kept inside the int range.
  static int ScaledPrice(int factor, int sellPrice);
};
