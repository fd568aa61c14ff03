#include "town/TownLevelButton.h"

#include <climits>

#include "core/Database.h"
#include "engine/Wires.h"

TownLevelButton::TownLevelButton() {
  Bind("onClick", &TownLevelButton::onClick);
}

void TownLevelButton::Wires(engine::WireCheck& check) const {
  check("db", db);
}

void TownLevelButton::onClick() {
  // The level has no upper limit; it stops at the int range instead of wrapping to a
  // negative level.
  if (db->build < INT_MAX) db->build = db->build + 1;
}
