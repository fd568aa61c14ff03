#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Wires.h"

class Database;

// A switch of the settings panel: writes its stored flag (`bmute` on the row "BGMMute" for
// the music, `smute` on "SFXMute" for the effects); its sound manager applies the flag.
class MuteSwitch : public engine::ComponentOf<MuteSwitch> {
 public:
  static constexpr const char* kType = "MuteSwitch";

  MuteSwitch() {
    Bind("ClickOff", &MuteSwitch::ClickOff);
    Bind("ClickOn", &MuteSwitch::ClickOn);
  }

  Database* db = nullptr;
  int Database::*flag = nullptr;

  // The flag is a member pointer, not an object: the switch stands in for it once it is set.
  void Wires(engine::WireCheck& check) const override { check("db", db)("flag", flag ? this : nullptr); }
  void ClickOff();
  void ClickOn();
};

// What a sound manager does with its stored flag every frame: 1 mutes its sources and
// shows the switch's "Off" button, 0 unmutes them and shows "On"; any other value leaves
// the sources and the buttons as they are.
template <class Manager>
void ApplyMuteFlag(int flag, Manager* manager, engine::GameObject& soundOn, engine::GameObject& soundOff) {
  if (flag != 0 && flag != 1) return;
  const bool muted = flag == 1;
  if (manager) {
    if (muted)
      manager->Mute();
    else
      manager->UnMute();
  }
  soundOn.SetActive(!muted);
  soundOff.SetActive(muted);
}
