/*
 * Pins down how command-line words become run options. Parse writes into the object's own fields,
 * so each case starts from a new Options, then checks the returned action, exit status and error
 * text beside the fields filled in. Run, Help and Version go with status 0, Error with 2. Messages
 * are compared literally, so a change of wording has to be made here too.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/Options.h"

namespace {

using Action = Options::Action;

// A value may be the next word or follow an equals sign. The seed is 2^64 - 1, the largest
// unsigned 64-bit number, which a signed parse could not hold. A lone dash is a value for
// --script, not an option.
TEST(OptionsTest, AcceptsEveryOptionInBothForms) {
  Options o;
  auto r = o.Parse({"--headless", "--save", "/tmp/s.db", "--settings=/tmp/s.toml", "--seed", "18446744073709551615",
                    "--script", "-", "--clock-url=http://127.0.0.1:9000/", "--width", "640", "--height=360",
                    "--fullscreen", "--verbose"});
  ASSERT_EQ(r.action, Action::Run) << r.error;
  EXPECT_TRUE(o.verbose);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.saveFile, "/tmp/s.db");
  EXPECT_EQ(o.settingsFile, "/tmp/s.toml");
  EXPECT_EQ(o.seed, 18446744073709551615u);
  EXPECT_EQ(o.script, "-");
  EXPECT_EQ(o.clockUrl, "http://127.0.0.1:9000/");
  EXPECT_EQ(o.windowWidth, 640);
  EXPECT_EQ(o.windowHeight, 360);
  EXPECT_EQ(o.fullscreen, true);
}

TEST(OptionsTest, NoArgumentsRunsWithDefaults) {
  Options o;
  EXPECT_EQ(o.Parse(std::vector<std::string>{}).action, Action::Run);
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.verbose);
  EXPECT_FALSE(o.seed);
  EXPECT_TRUE(o.saveFile.empty());
  EXPECT_FALSE(o.fullscreen);
}

TEST(OptionsTest, HelpAndVersion) {
  struct Case {
    std::vector<std::string> args;
    Action action;
  };
  // In the last case --version stands first and Help is still expected, so order does not decide
  // between the two.
  for (const auto& c : {Case{{"--help"}, Action::Help}, Case{{"--headless", "--version"}, Action::Version},
                        Case{{"--version", "--help"}, Action::Help}}) {
    Options o;
    auto r = o.Parse(c.args);
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(r.exitStatus, 0);
  }
}

TEST(OptionsTest, HelpListsEveryOptionOnItsOwnLine) {
  std::string all = Options::HelpText();
  for (const char* name :
       {"--headless", "--save FILE", "--settings FILE", "--seed N", "--script FILE|-", "--clock-url URL", "--width N",
        "--height N", "--fullscreen", "--windowed", "--verbose", "--help", "--version"}) {
    // The spaces around the name make it match as a whole entry: "--seed N" would not be found in
    // "--seed NUMBER".
    std::string needle = std::string("  ") + name + " ";
    EXPECT_NE(all.find(needle), std::string::npos) << name;
  }
}

TEST(OptionsTest, BadArgumentsFailWithStatusTwoAndAMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // 18446744073709551616 is 2^64, one past the largest seed. The long address has 17 + 2048 = 2065
  // bytes, and its message leaves the value out. The last case shows that --help does not hide a
  // bad word after it.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-h"}, "unknown option '-h'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--save"}, "option '--save' needs a value (FILE)"},
      {{"--save="}, "option '--save' needs a value (FILE)"},
      {{"--script"}, "option '--script' needs a value (FILE|-)"},
      {{"--seed", "abc"}, "--seed needs a whole number 0 or more, not 'abc'"},
      {{"--seed", "-1"}, "--seed needs a whole number 0 or more, not '-1'"},
      {{"--seed", "12x"}, "--seed needs a whole number 0 or more, not '12x'"},
      {{"--seed", "18446744073709551616"}, "--seed needs a whole number 0 or more, not '18446744073709551616'"},
      {{"--clock-url", "file:///etc/passwd"},
       "--clock-url needs an http:// or https:// address, not 'file:///etc/passwd'"},
      {{"--clock-url", "http://c.example/" + std::string(2048, 'a')}, "--clock-url is longer than 2048 bytes"},
      {{"--width", "0"}, "--width needs a number of pixels, not '0'"},
      {{"--headless=yes"}, "option '--headless' takes no value"},
      {{"--help", "--nope"}, "unknown option '--nope'"},
  };
  for (const auto& c : cases) {
    Options o;
    auto r = o.Parse(c.args);
    EXPECT_EQ(r.action, Action::Error) << c.args[0];
    EXPECT_EQ(r.exitStatus, 2) << c.args[0];
    EXPECT_EQ(r.error, c.message);
  }
}

TEST(OptionsTest, ParsesArgvSkippingTheProgramName) {
  // The count of 4 includes the program name, which would be refused as an unexpected argument if
  // it were not skipped.
  const char* argv[] = {"factorytown", "--headless", "--seed", "7"};
  Options o;
  ASSERT_EQ(o.Parse(4, argv).action, Action::Run);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.seed, 7u);
}

}  // namespace
