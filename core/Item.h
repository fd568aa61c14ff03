/*
 * Holds one item's data as plain public fields that default to zero, empty or null.
 */
#pragma once

#include <string>

namespace engine {
struct Sprite;
}

// One catalogue record.
class Item {
 public:
  Item() = default;
  Item(int itemValue, int id, int timeValue, std::string itemName, int itemPrice, int itemCount,
       const engine::Sprite* itemImage, int itemNeed1, int itemNeed2, int itemNeed3, int need1Count, int need2Count,
       int need3Count, int bItemNeed1, int bItemNeed2);

  int itemValue = 0;
  int id = 0;
  int timeValue = 0;
  std::string itemName;
  int itemPrice = 0;
  int itemCount = 0;
  // Borrowed: the record never frees it, and null means there is no icon.
  const engine::Sprite* itemImage = nullptr;
  // Each need pairs with the count of the same number below.
  int itemNeed1 = 0;
  int itemNeed2 = 0;
  int itemNeed3 = 0;
  int need1Count = 0;
  int need2Count = 0;
  int need3Count = 0;
  int bItemNeed1 = 0;
  int bItemNeed2 = 0;
};
