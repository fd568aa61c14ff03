#pragma once

#include "engine/Component.h"

class Database;

// The music switch of the settings panel: writes `bmute`; the manager applies it.
class BGMMute : public engine::ComponentOf<BGMMute> {
 public:
  static constexpr const char* kType = "BGMMute";

  BGMMute() {
    Bind("ClickOff", &BGMMute::ClickOff);
    Bind("ClickOn", &BGMMute::ClickOn);
  }

  Database* db = nullptr;

  void ClickOff();
  void ClickOn();
};
