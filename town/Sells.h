#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class Database;
class EffectSounds;
class GameManager;
class Sell;

// The sell dialog: the quantity (single precision, shown truncated), its texts, the
// sale into coins and the lifetime proceeds, and the flying coin.
class Sells : public engine::ComponentOf<Sells> {
 public:
  static constexpr const char* kType = "Sells";

  Sells();

  // The quantity to sell, stepped by 0.3 while a button is held; whole units are sold.
  float quantity = 1.0f;
  Database* db = nullptr;
  GameManager* gm = nullptr;
  engine::GameObject* sell = nullptr;
  engine::GameObject* moveCoin = nullptr;
  engine::Text* sellsText = nullptr;
  engine::Text* priceText = nullptr;
  // The dialog's title, naming the item, and the price of one unit.
  engine::Text* sellTitle = nullptr;
  engine::Text* unitPriceText = nullptr;
  engine::GameObject* names = nullptr;
  engine::GameObject* inventory = nullptr;
  // The warehouse cells; a cell freed since (a regrown grid) resolves to nothing.
  std::vector<engine::ObjectHandle> arrayObject;
  int num = 0;
  int maxId = 0;
  engine::GameObject* coin = nullptr;

  void Wires(engine::WireCheck& check) const override;
  void Start() override;
  void Update() override;

  void Plus();
  void Minus();
  void Selling();
  void Cancel();
  // The effects the scene wired into the game manager, or nothing in a world without sound.
  EffectSounds* Effects() const;

 private:
  // Visits every collected cell that is marked, with its Sell and the marked id.
  template <class F>
  void ForEachMarked(F&& f);
  int Stock(int id) const;
  void FindSells();

  // The Sell of each collected cell, looked up once at the start (a cell keeps its
  // components for its life); rebuilt when the cells are collected anew.
  std::vector<engine::Handle<Sell>> sellOf_;
};
