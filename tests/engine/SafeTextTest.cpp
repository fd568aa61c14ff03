/*
 * Checks that SafeText writes control characters and the bytes of malformed UTF-8 as visible
 * escapes, keeps other text, and cuts long text with a note of its full size.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/SafeText.h"

namespace {

using namespace std::string_literals;

TEST(SafeText, EscapesControlsAndMalformedUtf8AndKeepsEverythingElse) {
  struct Case {
    const char* what;
    // A std::string so that the NUL row, written with the s suffix, keeps the bytes after its
    // zero.
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"a clock reply", "2026/12/17 16:12:26", "2026/12/17 16:12:26"},
      {"a terminal title", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"clear and colour", "\x1b[2J\x1b[31mred", "\\x1b[2J\\x1b[31mred"},
      {"NUL", "a\0b"s, "a\\x00b"},
      {"line breaks and tabs", "a\r\nb\t", "a\\x0d\\x0ab\\x09"},
      {"DEL", "a\x7f", "a\\x7f"},
      {"C1 CSI", "\xc2\x9b[31m", "\\xc2\\x9b[31m"},
      {"the first printable after C1", "\xc2\xa0", "\xc2\xa0"},
      {"Korean", "서버끊김", "서버끊김"},
      {"three and four bytes", "€ \xf0\x9f\x98\x80", "€ \xf0\x9f\x98\x80"},
      {"a stray byte", "x\xffy", "x\\xffy"},
      {"a continuation alone", "\x80", "\\x80"},
      {"a sequence cut at the end", "ok\xe2\x82", "ok\\xe2\\x82"},
      {"a sequence broken by ASCII", "\xc3(", "\\xc3("},
      {"overlong", "\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"the last code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::SafeText(c.text), c.shown) << c.what;
}

TEST(SafeText, ShowsTheStartOfALongTextAndNeverHalfACharacter) {
  EXPECT_EQ(engine::SafeText(std::string(250, 'x')), std::string(200, 'x') + "... (250 bytes)");
  EXPECT_EQ(engine::SafeText(std::string(200, 'x')), std::string(200, 'x'));
  // The limit counts bytes of the input. The text has 2 + 3 = 5, so a limit of 3 falls inside the
  // euro sign and the cut moves back to 2.
  EXPECT_EQ(engine::SafeText("ab€", 3), "ab... (5 bytes)");
  EXPECT_EQ(engine::SafeText("ab€", 5), "ab€");
  // Escapes do not use up the limit: two input bytes are shown as eight characters.
  EXPECT_EQ(engine::SafeText("\x1b\x1b\x1b", 2), "\\x1b\\x1b... (3 bytes)");
  EXPECT_EQ(engine::SafeText("", 0), "");
}

}  // namespace
