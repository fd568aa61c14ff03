/*
 * Turns the command line into the fields of Options, driven by one table, kOptions, that both the
 * help text and the parser read. Parse finds the row for an argument, takes the value from the
 * same argument or the next one, and stores it through a chain of name tests, so a new option
 * needs a row and a branch. The first bad argument ends the parse with status 2, and options
 * before it are already stored. When an option is repeated, the last one wins.
 */
#include "app/Options.h"

#include <fmt/format.h>

#include "engine/Application.h"
#include "engine/ParseInteger.h"

namespace {

// `value` is the placeholder shown in the help and in the "needs a value" message; its being
// nullptr or not also decides whether Parse takes a value.
struct Spec {
  const char* name;
  const char* value;  // nullptr for a flag
  const char* help;
};

constexpr Spec kOptions[] = {
    {"--headless", nullptr, "run without a window, reading driver commands"},
    {"--save", "FILE", "the save database (default $XDG_DATA_HOME/factory-town/save.db)"},
    {"--settings", "FILE", "the settings file (default $XDG_CONFIG_HOME/factory-town/settings.toml)"},
    {"--seed", "N", "seed the random numbers with N for a repeatable run"},
    {"--script", "FILE|-", "read driver commands from FILE, or standard input for -"},
    {"--clock-url", "URL", "ask this http(s) clock endpoint instead of the configured one"},
    {"--width", "N", "window width in pixels"},
    {"--height", "N", "window height in pixels"},
    {"--fullscreen", nullptr, "open the window full screen"},
    {"--windowed", nullptr, "open the window in a window, overriding the settings"},
    {"--verbose", nullptr, "write the information lines to the terminal too, not only to the log file"},
    {"--help", nullptr, "show this help and exit"},
    {"--version", nullptr, "show the version and exit"},
};

// The same bound as the settings put on an address.
constexpr std::size_t kMaxUrl = 2048;

Options::ParseResult Fail(std::string message) {
  return {Options::Action::Error, std::move(message), 2};
}

}  // namespace

std::string Options::HelpText() {
  std::string out = "Usage: factorytown [OPTION]...\nAn idle production game.\n\n";
  for (const auto& o : kOptions) {
    std::string left = o.value ? fmt::format("{} {}", o.name, o.value) : o.name;
    out += fmt::format("  {:<22} {}\n", left, o.help);
  }
  return out;
}

Options::ParseResult Options::Parse(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Parse(args);
}

Options::ParseResult Options::Parse(const std::vector<std::string>& args) {
  bool help = false;
  bool version = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    // Split at the first '=' only, so "--save=a=b.db" gives the name "--save" and the value
    // "a=b.db". An argument without the leading "--" is not split.
    if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name.resize(eq);
    }
    const Spec* spec = nullptr;
    for (const auto& o : kOptions) {
      if (name == o.name) spec = &o;
    }
    if (!spec) {
      // A lone "-" has meaning only as the value of an option, so by itself it gets the message
      // for a stray argument.
      if (name.rfind("-", 0) == 0 && name != "-") return Fail(fmt::format("unknown option '{}'", name));
      return Fail(fmt::format("unexpected argument '{}'", args[i]));
    }
    std::string value;
    if (spec->value) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like: "--save --help" names a file "--help"
        // and shows no help. Advancing i keeps the loop from reading the value as an option.
        value = args[++i];
      } else {
        return Fail(fmt::format("option '{}' needs a value ({})", name, spec->value));
      }
      // Catches "--save=" as well as an empty next argument. An empty string in these fields means
      // that the option was not given, so it cannot be accepted as a value.
      if (value.empty()) return Fail(fmt::format("option '{}' needs a value ({})", name, spec->value));
    } else if (inlineValue) {
      return Fail(fmt::format("option '{}' takes no value", name));
    }

    if (name == "--headless") {
      headless = true;
    } else if (name == "--save") {
      saveFile = value;
    } else if (name == "--settings") {
      settingsFile = value;
    } else if (name == "--seed") {
      std::uint64_t n;
      if (!engine::ParseInteger(value, n))
        return Fail(fmt::format("--seed needs a whole number 0 or more, not '{}'", value));
      seed = n;
    } else if (name == "--script") {
      script = value;
    } else if (name == "--clock-url") {
      // The length is tested first, so the message below never quotes more than kMaxUrl bytes of
      // the value.
      if (value.size() > kMaxUrl) return Fail(fmt::format("--clock-url is longer than {} bytes", kMaxUrl));
      if (!engine::IsBrowserUrl(value)) {
        return Fail(fmt::format("--clock-url needs an http:// or https:// address, not '{}'", value));
      }
      clockUrl = value;
    } else if (name == "--width" || name == "--height") {
      int n;
      // The same range, 1 to 100000, that the settings file allows for the window size.
      if (!engine::ParseInteger(value, n) || n < 1 || n > 100000) {
        return Fail(fmt::format("{} needs a number of pixels, not '{}'", name, value));
      }
      (name == "--width" ? windowWidth : windowHeight) = n;
    } else if (name == "--fullscreen") {
      fullscreen = true;
    } else if (name == "--windowed") {
      // Stored as false, not left unset: an empty optional means that neither window mode was
      // asked for.
      fullscreen = false;
    } else if (name == "--verbose") {
      verbose = true;
    } else if (name == "--help") {
      help = true;
    } else if (name == "--version") {
      version = true;
    }
  }
  // Checked after the loop so that a bad option anywhere still fails even beside --help.
  if (help) return {Action::Help, {}, 0};
  // Reached only without --help, so giving both shows the help.
  if (version) return {Action::Version, {}, 0};
  return {};
}
