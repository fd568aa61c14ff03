#pragma once

#include "engine/Component.h"

class Database;

// The town-level button: each press raises the town level by one. The per-frame save
// stores it and the next redraw shows it.
class test : public engine::ComponentOf<test> {
 public:
  static constexpr const char* kType = "test";

  test();

  Database* db = nullptr;

  void onClick();
};
