#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The command line of factorytown.
struct Options {
  bool headless = false;
  bool verbose = false;
  std::string saveFile;      // --save: empty for the default place
  std::string settingsFile;  // --settings: empty for the default place
  std::optional<std::uint64_t> seed;
  std::string script;    // --script: a file, "-" for standard input, empty for none
  std::string clockUrl;  // --clock-url: empty for the settings' address
  std::optional<int> windowWidth;
  std::optional<int> windowHeight;
  std::optional<bool> fullscreen;

  enum class Action { Run, Help, Version, Error };
  struct ParseResult {
    Action action = Action::Run;
    std::string error;   // with Action::Error: the message to print before HelpHint()
    int exitStatus = 0;  // 2 with Action::Error
  };

  // Parses the arguments after the program name; "--name VALUE" and "--name=VALUE" both work.
  ParseResult Parse(const std::vector<std::string>& args);
  ParseResult Parse(int argc, const char* const* argv);

  static std::string HelpText();
  static const char* HelpHint() { return "Try 'factorytown --help' for the options."; }
};
