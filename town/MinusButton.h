#pragma once

#include "town/HeldSellButton.h"

// The sell dialog's minus button: one minus step per frame while it is held.
class MinusButton : public HeldSellButton<MinusButton> {
 public:
  static constexpr const char* kType = "MinusButton";
  static void Step(Sells& sells) { sells.Minus(); }
};
