#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class GameObject;
}
class Database;
class GameManager;
class Item;
class ItemDatabase;
class Slot;

// The warehouse grid: one cell per item in stock, built once at start and refreshed
// only by Printing, which also copies every item's stock into its catalogue record.
class Inventory : public engine::ComponentOf<Inventory> {
 public:
  static constexpr const char* kType = "Inventory";

  static Inventory* instance;
  // The grid the first run makes, used in place of a damaged stored one.
  static constexpr int kFirstRunColumns = 5;
  static constexpr int kFirstRunRows = 10;
  // The warehouse holds at most 250 units, so no grid needs more cells than that: a stored
  // grid past it is damage (a million cells would keep the game from ever starting).
  static constexpr long long kMaxCells = 250;

  Inventory();
  Inventory(const Inventory& other);
  ~Inventory() override;

  // Wires the scene's builder sets (see Wires()).
  engine::GameObject* slot = nullptr;       // the cell template
  engine::GameObject* inventory = nullptr;  // the grid panel
  // The cells' records; a cell freed since (the grid destroyed) resolves to nothing.
  std::vector<engine::Handle<Slot>> slotScripts;
  Database* db = nullptr;
  GameManager* gm = nullptr;
  int maxId = 0;
  int xrow = 0;
  int yrow = 0;

  void Wires(engine::WireCheck& check) const override;
  void Awake() override;
  void Start() override;

  void SlotMake(int xCount, int yCount);
  void Printing();
  void ItemAdd(int item, int num);
  void ItemFix(int db, int number);
  void AddItem(int number);
  void DeleteItem(int number);
  void ItemCountChange(engine::GameObject* _slot, int x);
  void ItemImageChange(engine::GameObject* _slot);

 private:
  // The catalogue record of an id, or nullptr outside the catalogue.
  Item* Record(int id) const;
  ItemDatabase* catalogue_ = nullptr;
};
