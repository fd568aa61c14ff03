#pragma once

#include "engine/Component.h"

class Database;

// The sound-effects switch of the settings panel: writes `smute`; the manager applies it.
class SFXMute : public engine::ComponentOf<SFXMute> {
 public:
  static constexpr const char* kType = "SFXMute";

  SFXMute() {
    Bind("ClickOff", &SFXMute::ClickOff);
    Bind("ClickOn", &SFXMute::ClickOn);
  }

  Database* db = nullptr;

  void ClickOff();
  void ClickOn();
};
