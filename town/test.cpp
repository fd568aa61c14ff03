#include "town/test.h"

#include <climits>

#include "core/Database.h"

test::test() {
  Bind("onClick", &test::onClick);
}

void test::onClick() {
  // The level has no upper limit; it stops at the int range instead of wrapping to a
  // negative level.
  if (db && db->build < INT_MAX) db->build = db->build + 1;
}
