#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "core/Item.h"

// The catalogue's records in a fixed array. Warehouse cells point at these records and
// compare them by identity, so a record never moves: not when the catalogue is rebuilt,
// not when it grows (a growing std::vector would move them all and leave the cells
// pointing at freed memory).
class ItemList {
 public:
  static constexpr std::size_t kCapacity = 256;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == kCapacity; }
  Item& operator[](std::size_t i) { return records_[i]; }
  const Item& operator[](std::size_t i) const { return records_[i]; }
  Item* data() { return records_.data(); }
  const Item* data() const { return records_.data(); }
  Item* begin() { return records_.data(); }
  Item* end() { return records_.data() + size_; }
  const Item* begin() const { return records_.data(); }
  const Item* end() const { return records_.data() + size_; }

  // The records stay where they are; the next appends overwrite them in place.
  void clear() { size_ = 0; }
  // Writes the next record in place; nullptr (and nothing written) when full.
  template <class... Args>
  Item* emplace_back(Args&&... args) {
    if (full()) return nullptr;
    records_[size_] = Item(std::forward<Args>(args)...);
    return &records_[size_++];
  }

 private:
  std::array<Item, kCapacity> records_{};
  std::size_t size_ = 0;
};
