#include <gtest/gtest.h>

#include <string>

#include "engine/SharedLibrary.h"

namespace {

using Cosine = double (*)(double);

struct Case {
  const char* file;
  const char* call;
  bool ok;
  const char* errorStart;  // how the error begins; empty when there is none
};

class SharedLibraryTest : public testing::TestWithParam<Case> {};

// A library found binds its calls; a missing library or call is said, by the library's name,
// and leaves the call null rather than pointing anywhere.
TEST_P(SharedLibraryTest, BindsWhatItFindsAndSaysWhatIsMissing) {
  const Case& c = GetParam();
  engine::SharedLibrary lib(c.file, "maths library");
  Cosine cosine = reinterpret_cast<Cosine>(1);
  lib.Bind(cosine, c.call);
  EXPECT_EQ(lib.ok(), c.ok) << lib.error();
  EXPECT_EQ(lib.error().rfind(c.errorStart, 0), 0u) << lib.error();
  if (c.ok) {
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  } else {
    EXPECT_EQ(cosine, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedLibraryTest,
                         testing::Values(Case{"libm.so.6", "cos", true, ""},
                                         Case{"libm.so.6", "no_such_call", false,
                                              "the maths library has no no_such_call"},
                                         Case{"libno-such-library.so.0", "cos", false, "no maths library: "}));

// The first call missing is the one the error names; later ones do not replace it.
TEST(SharedLibrary, TheFirstMissingCallIsTheOneNamed) {
  engine::SharedLibrary lib("libm.so.6", "maths library");
  Cosine a = nullptr, b = nullptr, c = nullptr;
  lib.Bind(a, "cos");
  lib.Bind(b, "first_missing");
  lib.Bind(c, "second_missing");
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(lib.error(), "the maths library has no first_missing");
}

}  // namespace
