#pragma once

#include "engine/Component.h"

class Database;

// The town-level button: each press raises the town level by one. The per-frame save
// stores it and the next redraw shows it. Scripts and the driver know it by its
// registered name `test` (`call test.onClick`).
class TownLevelButton : public engine::ComponentOf<TownLevelButton> {
 public:
  static constexpr const char* kType = "test";

  TownLevelButton();

  Database* db = nullptr;

  void Wires(engine::WireCheck& check) const override;
  void onClick();
};
