/*
 * Checks which texts ParseInteger takes in its exact and padded forms, and how the type of the
 * target bounds the value. In both tests a refused text must return false and leave the target as
 * it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/ParseInteger.h"

namespace {

using engine::IntegerText;
using engine::ParseInteger;

struct Case {
  const char* text;
  bool exact;   // taken in the exact form
  bool padded;  // taken in the padded form
  // Compared only for a form that takes the text; rows refused in both forms hold an unused 0.
  long long value;
};

// Every text in both forms; a refused text leaves the value alone.
TEST(ParseInteger, ExactAndPaddedForms) {
  const Case cases[] = {
      {"0", true, true, 0},
      {"12", true, true, 12},
      {"-3", true, true, -3},
      {"007", true, true, 7},
      {"+3", false, true, 3},
      {" 3", false, true, 3},
      {"3\n", false, true, 3},
      {"\t-3 ", false, true, -3},
      {"+-3", false, false, 0},
      {"-+3", false, false, 0},
      {"+ 3", false, false, 0},
      {"+", false, false, 0},
      {"-", false, false, 0},
      {"", false, false, 0},
      {" ", false, false, 0},
      {"1 2", false, false, 0},
      {"3a", false, false, 0},
      {"3.0", false, false, 0},
      {"1e3", false, false, 0},
      {"9223372036854775807", true, true, std::numeric_limits<long long>::max()},
      {"-9223372036854775808", true, true, std::numeric_limits<long long>::min()},
      {"9223372036854775808", false, false, 0},
  };
  for (const Case& c : cases) {
    for (const IntegerText form : {IntegerText::Exact, IntegerText::Padded}) {
      const bool taken = form == IntegerText::Exact ? c.exact : c.padded;
      // No row has the value 99, so a refused parse that wrote anything, even 0, would show.
      long long value = 99;
      EXPECT_EQ(ParseInteger(c.text, value, form), taken)
          << "'" << c.text << "' " << (form == IntegerText::Exact ? "exact" : "padded");
      EXPECT_EQ(value, taken ? c.value : 99) << "'" << c.text << "'";
    }
  }
}

TEST(ParseInteger, TheTargetTypeBoundsTheValue) {
  int i = 5;
  EXPECT_TRUE(ParseInteger("2147483647", i));
  EXPECT_EQ(i, 2147483647);
  EXPECT_FALSE(ParseInteger("2147483648", i));
  EXPECT_FALSE(ParseInteger(" -2147483649", i, IntegerText::Padded));
  // Still the value from the accepted parse. The refused texts lie one above and one below the
  // range of int, and the second has a leading space that the padded form allows, so only its size
  // rules it out.
  EXPECT_EQ(i, 2147483647);

  std::uint64_t u = 5;
  EXPECT_FALSE(ParseInteger("-1", u)) << "an unsigned value takes no sign";
  EXPECT_FALSE(ParseInteger("+-1", u, IntegerText::Padded));
  EXPECT_TRUE(ParseInteger("18446744073709551615", u));
  EXPECT_EQ(u, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
