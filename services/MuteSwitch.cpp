/*
 * Clicks write 1 or 0 through `flag`, whichever `Database` field it points to.
 */
#include "services/MuteSwitch.h"

#include "core/Database.h"

void MuteSwitch::ClickOff() {
  db->*flag = 1;
}

void MuteSwitch::ClickOn() {
  db->*flag = 0;
}
