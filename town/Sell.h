#pragma once

#include "engine/Component.h"

// The tap handler of a warehouse cell: opens the sell dialog for the cell's item and
// marks the cell with that item's id.
class Sell : public engine::ComponentOf<Sell> {
 public:
  static constexpr const char* kType = "Sell";

  Sell();

  int state = 0;

  // Binds the cell's own button to Onclick (a cloned cell brings a copy of the
  // template's button, which must call this cell's handler).
  void Awake() override;
  void Onclick();
};
