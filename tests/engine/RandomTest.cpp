/*
 * Checks that the seed alone fixes the sequence engine::Random gives, and that Range includes its
 * lower bound, excludes its upper one and returns the lower when nothing lies between.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "engine/Random.h"

namespace {

std::vector<int> Draw(engine::Random& r, int n, int lo, int hi) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(r.Range(lo, hi));
  return out;
}

TEST(RandomTest, SameSeedRepeatsAndReseedRestarts) {
  engine::Random a(42), b(42), c(43);
  auto first = Draw(a, 100, 0, 1000);
  EXPECT_EQ(first, Draw(b, 100, 0, 1000));
  EXPECT_NE(first, Draw(c, 100, 0, 1000));
  a.Seed(42);
  EXPECT_EQ(first, Draw(a, 100, 0, 1000));
}

TEST(RandomTest, StaysInTheHalfOpenRangeAndReachesBothEnds) {
  struct Case {
    int lo, hi;
  };
  for (Case c : {Case{0, 4}, Case{-3, 2}, Case{1, 2}, Case{INT_MAX - 3, INT_MAX}, Case{INT_MIN, INT_MIN + 3}}) {
    engine::Random r(7);
    std::set<int> seen;
    for (int v : Draw(r, 2000, c.lo, c.hi)) {
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      seen.insert(v);
    }
    // All values passed the bounds checks, so this many distinct ones means none was missed: -3 to
    // 2 needs the five values -3 to 1.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.hi - c.lo)) << c.lo << ".." << c.hi;
  }
}

TEST(RandomTest, EmptyOrReversedRangeGivesTheMinimum) {
  engine::Random r(1);
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 2), 5);
  EXPECT_EQ(r.Range(INT_MIN, INT_MIN), INT_MIN);
}

}  // namespace
