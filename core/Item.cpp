/*
 * Fills one catalogue record from its arguments without checking or converting them, so times and
 * prices must arrive already scaled.
 */
#include "core/Item.h"

#include <utility>

// The name is moved in, but the sprite is only pointed to and must outlive the record.
Item::Item(int itemValue, int id, int timeValue, std::string itemName, int itemPrice, int itemCount,
           const engine::Sprite* itemImage, int itemNeed1, int itemNeed2, int itemNeed3, int need1Count, int need2Count,
           int need3Count, int bItemNeed1, int bItemNeed2)
    : itemValue(itemValue),
      id(id),
      timeValue(timeValue),
      itemName(std::move(itemName)),
      itemPrice(itemPrice),
      itemCount(itemCount),
      itemImage(itemImage),
      itemNeed1(itemNeed1),
      itemNeed2(itemNeed2),
      itemNeed3(itemNeed3),
      need1Count(need1Count),
      need2Count(need2Count),
      need3Count(need3Count),
      bItemNeed1(bItemNeed1),
      bItemNeed2(bItemNeed2) {}
