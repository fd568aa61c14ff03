#pragma once

#include "core/Item.h"
#include "engine/Component.h"

// One warehouse cell: the record it shows. `item` points either at a catalogue record
// (compared by identity) or at an empty record; a fresh cell points at its own copy.
class Slot : public engine::ComponentOf<Slot> {
 public:
  static constexpr const char* kType = "Slot";

  Slot() = default;
  // A copy points at its own empty record when the original pointed at its own.
  Slot(const Slot& other);

  int number = 0;
  Item* item = &own_;

  bool Empty() const { return item == nullptr || item->itemValue == 0; }

 private:
  Item own_;
};
