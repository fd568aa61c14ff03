#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/Item.h"
#include "core/ItemList.h"
#include "engine/Component.h"

namespace engine {
class GameObject;
struct Sprite;
}  // namespace engine

// The recipe card: a recipe book button names its item id in parentheses; the card
// shows that item's icon, name, time and ingredients. It only shows.
class Combination : public engine::ComponentOf<Combination> {
 public:
  static constexpr const char* kType = "Combination";

  // The children of the card's content (the card's child 0), by index.
  enum CardPart : std::size_t {
    kCardIcon = 0,
    kCardIngredient1 = 1,  // an image whose child 0 is the quantity text
    kCardIngredient2 = 2,
    kCardIngredient3 = 3,
    kCardSpare = 4,
    kCardLabel = 5,  // "Free" or "Attendance compensation"
    kCardTime = 6,
    kCardName = 7,
    kCardParts = 8,
  };

  Combination();

  ItemList* itemdb = nullptr;
  int makeitem = 0;
  Item item;
  std::string itemName;
  int timeValue = 0;
  int nItem1 = 0, nItem2 = 0, nItem3 = 0;
  int nItem1Count = 0, nItem2Count = 0, nItem3Count = 0;
  const engine::Sprite* unlockImg = nullptr;
  const engine::Sprite* nItemImg1 = nullptr;
  const engine::Sprite* nItemImg2 = nullptr;
  const engine::Sprite* nItemImg3 = nullptr;
  engine::GameObject* combinationPanel1 = nullptr;
  // A button's name split at '(', and the part after it split at ')': "Recipe(7)" gives
  // {"Recipe", "7)"} and {"7", ""}.
  std::vector<std::string> nameParts{2}, idParts{2};
  std::array<int, 3> time{};

  void Start() override;
  void Wires(engine::WireCheck& check) const override;

  void Click(engine::GameObject* target);
  void Sample(int makeitem);
  void Close();

 private:
  engine::GameObject* Part(CardPart part) const;
};
