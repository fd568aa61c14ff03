#pragma once

#include <functional>
#include <optional>
#include <string>

// Where the program keeps its files. By default the save and the log live in
// $XDG_DATA_HOME/factory-town/ (~/.local/share/factory-town/) and the settings in
// $XDG_CONFIG_HOME/factory-town/settings.toml (~/.config/factory-town/); --save puts the save
// (and the log beside it) elsewhere, --settings names another settings file. The drawn art
// and synthesised sounds are kept in $XDG_CACHE_HOME/factory-town/ (~/.cache/factory-town/),
// which may be deleted at any time.
class Paths {
 public:
  // Reads an environment variable; nullopt when unset.
  using Environment = std::function<std::optional<std::string>(const std::string&)>;
  static std::optional<std::string> ProcessEnvironment(const std::string& name);

  static Paths Resolve(const std::string& saveOverride = {}, const std::string& settingsOverride = {},
                       const Environment& env = ProcessEnvironment);

  // Creates the missing folders of the save file and, when it is the default one, of the
  // settings file, each with mode 0700. Empty on success, else the reason.
  std::string CreateFolders() const;

  std::string saveFile;
  std::string logFile;
  std::string settingsFile;
  // Created when first written, by the cache itself: a start never fails for want of it.
  std::string cacheFolder;
  bool settingsDefault = true;  // false when --settings named the file
};
