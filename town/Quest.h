#pragma once

#include <array>
#include <vector>

#include "core/Item.h"
#include "core/ItemList.h"
#include "core/PanelParts.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class GameObject;
class Image;
class Text;
struct Sprite;
}  // namespace engine
class Database;
class GameManager;

// The four delivery orders: drawn from fixed item pools into the save store, filled
// from the warehouse for 110 % of the goods' value in coins plus cash, or re-rolled
// for one cash.
class Quest : public engine::ComponentOf<Quest> {
 public:
  static constexpr const char* kType = "Quest";
  static constexpr int kLines = 9;
  static constexpr int kOrders = 4;

  Quest();

  Database* db = nullptr;
  GameManager* gm = nullptr;
  ItemList* itemdb = nullptr;
  Item item;
  engine::GameObject* notEnough = nullptr;
  engine::GameObject* quest = nullptr;
  std::array<engine::Text*, kLines> texts1{};
  std::array<engine::Text*, kOrders> texts2{};
  std::array<engine::GameObject*, kLines> images{};
  std::vector<int> item1{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 22, 23};
  std::vector<int> item2{11, 19, 24, 25, 29};
  std::vector<int> item3{12, 13, 20, 26};
  std::vector<int> item4{14, 15, 16, 17, 21, 30, 31};
  std::array<int, kLines> itemPrice{};
  std::array<int, kOrders> reward{};
  std::array<const engine::Sprite*, kLines> itemImage{};
  engine::GameObject* message = nullptr;
  engine::GameObject* changeMessage = nullptr;
  bool change1 = false, change2 = false, change3 = false, change4 = false;

  void Wires(engine::WireCheck& check) const override;
  void Start() override;
  void Update() override;

  void QuestDBSetting1();
  void QuestDBSetting2();
  void QuestDBSetting3();
  void QuestDBSetting4();
  void Receive1();
  void Receive2();
  void Receive3();
  void Receive4();
  void Change1();
  void Change2();
  void Change3();
  void Change4();
  void OkChange();
  void CloseMessage();
  void Open();
  void Close();

  // The coin reward for goods worth `value`: 110 % in single precision, truncated.
  static int RewardFor(long long value);
  // The stored item id and amount of line position 0..8.
  int& LineItem(int position) const;
  int& LineAmount(int position) const;
  // The first position and the number of lines of order 1..4.
  static int FirstLine(int order);
  static int LineCount(int order);
  static constexpr std::array<int, kOrders> kCash{1, 3, 5, 10};

 private:
  PanelParts<MessagePart> messageParts_;  // resolved at start
  // The icons' images, resolved at start: the per-frame step sets their sprites.
  std::array<engine::Handle<engine::Image>, kLines> icons_{};
  void Setting();
  void Reward();
  void Count();
  void Images();
  void Draw(int order);
  void Receive(int order);
  void AskChange(bool& flag);
  void Refresh();
  const Item* Record(int id) const;
  const std::vector<int>& Pool(int position) const;
};
