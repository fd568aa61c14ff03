/*
 * Works out where the save, log, settings and cache go, from two overrides and the environment,
 * and makes the folders for the first three. Resolve only builds the paths; CreateFolders then
 * works from its result. The environment comes in as a function, so a caller can supply its own
 * variables.
 */
#include "app/Paths.h"

#include <fmt/format.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/Folders.h"

namespace {

namespace fs = std::filesystem;

// An empty HOME counts as unset. The last resort, ".", makes the paths relative to the working
// directory.
std::string Home(const Paths::Environment& env) {
  if (auto home = env("HOME"); home && !home->empty()) return *home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

// The base directory spec ignores a relative or empty value.
std::string XdgDir(const Paths::Environment& env, const std::string& name, const std::string& fallback) {
  if (auto v = env(name); v && !v->empty() && (*v)[0] == '/') return *v;
  return Home(env) + "/" + fallback;
}

}  // namespace

std::optional<std::string> Paths::ProcessEnvironment(const std::string& name) {
  // A variable set to nothing comes back as an empty string, not nullopt, which is why the callers
  // test for both.
  if (const char* v = std::getenv(name.c_str())) return std::string(v);
  return std::nullopt;
}

Paths Paths::Resolve(const std::string& saveOverride, const std::string& settingsOverride, const Environment& env) {
  Paths p;
  if (saveOverride.empty()) {
    std::string data = XdgDir(env, "XDG_DATA_HOME", ".local/share") + "/factory-town";
    p.saveFile = data + "/save.db";
    p.logFile = data + "/factorytown.log";
  } else {
    p.saveFile = saveOverride;
    // "/a/b/game.db" puts the log at "/a/b/factorytown.log". A bare "game.db" has an empty parent,
    // so the log is the relative "factorytown.log".
    fs::path dir = fs::path(saveOverride).parent_path();
    p.logFile = (dir / "factorytown.log").string();
  }
  p.cacheFolder = XdgDir(env, "XDG_CACHE_HOME", ".cache") + "/factory-town";
  if (settingsOverride.empty()) {
    p.settingsFile = XdgDir(env, "XDG_CONFIG_HOME", ".config") + "/factory-town/settings.toml";
  } else {
    p.settingsFile = settingsOverride;
    p.settingsDefault = false;
  }
  return p;
}

std::string Paths::CreateFolders() const {
  if (auto err = engine::MakePrivateFolders(fs::path(saveFile).parent_path()); !err.empty()) return err;
  if (auto err = engine::MakePrivateFolders(fs::path(logFile).parent_path()); !err.empty()) return err;
  // A settings file named on the command line is only read: its folder is not ours to make.
  if (settingsDefault) return engine::MakePrivateFolders(fs::path(settingsFile).parent_path());
  return {};
}
