#pragma once

#include "town/HeldSellButton.h"

// The sell dialog's plus button: one plus step per frame while it is held.
class PlusButton : public HeldSellButton<PlusButton> {
 public:
  static constexpr const char* kType = "PlusButton";
  static void Step(Sells& sells) { sells.Plus(); }
};
