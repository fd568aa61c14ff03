/*
 * Stores the music switch as 1 for off, 0 for on.
 */
#include "services/BGMMute.h"

#include "core/Database.h"

void BGMMute::ClickOff() {
  if (db) db->bmute = 1;
}

void BGMMute::ClickOn() {
  if (db) db->bmute = 0;
}
