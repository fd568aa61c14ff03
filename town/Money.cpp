/*
 * Adds in 64 bits and then clamps, so INT_MAX plus 1 stays INT_MAX.
 */
#include "town/Money.h"

#include <algorithm>
#include <climits>

int AddCapped(int value, long long amount) {
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(value) + amount, INT_MIN, INT_MAX));
}
