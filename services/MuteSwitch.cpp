#include "services/MuteSwitch.h"

#include "core/Database.h"

void MuteSwitch::ClickOff() {
  if (db && flag) db->*flag = 1;
}

void MuteSwitch::ClickOn() {
  if (db && flag) db->*flag = 0;
}
