/*
 * Draws uniformly from the seeded generator; an empty range returns without advancing it.
 */
#include "engine/Random.h"

namespace engine {

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
  return dist(gen_);
}

}  // namespace engine
