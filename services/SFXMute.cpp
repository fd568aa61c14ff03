/*
 * Clicks store 1 or 0 in `smute`; without a database they do nothing.
 */
#include "services/SFXMute.h"

#include "core/Database.h"

void SFXMute::ClickOff() {
  if (db) db->smute = 1;
}

void SFXMute::ClickOn() {
  if (db) db->smute = 0;
}
