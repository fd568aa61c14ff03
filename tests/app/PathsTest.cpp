/*
 * Checks where the save, log, settings and cache paths come from, and how their folders are made.
 * Resolve is given its two overrides and a lookup function for environment variables, so a test
 * supplies a map and the real environment plays no part. CreateFolders then works on the real
 * disk, which is why its test stays inside a temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "app/Paths.h"

namespace {

Paths::Environment Env(std::map<std::string, std::string> vars) {
  // The map is captured by value, because the returned function outlives this call. An absent name
  // gives nullopt while a variable set to "" gives an empty string, so the cases below can tell
  // unset from empty.
  return [vars](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(PathsTest, FollowsTheXdgVariablesAndTheirDefaults) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string save, log, settings, cache;
  };
  const Case cases[] = {
      {{{"HOME", "/home/p"}},
       "/home/p/.local/share/factory-town/save.db",
       "/home/p/.local/share/factory-town/factorytown.log",
       "/home/p/.config/factory-town/settings.toml",
       "/home/p/.cache/factory-town"},
      {{{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}, {"XDG_CACHE_HOME", "/k"}},
       "/d/factory-town/save.db",
       "/d/factory-town/factorytown.log",
       "/c/factory-town/settings.toml",
       "/k/factory-town"},
      // Empty and relative values are ignored, as the base directory rules say.
      {{{"HOME", "/home/p"}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", "rel/cfg"}, {"XDG_CACHE_HOME", "k"}},
       "/home/p/.local/share/factory-town/save.db",
       "/home/p/.local/share/factory-town/factorytown.log",
       "/home/p/.config/factory-town/settings.toml",
       "/home/p/.cache/factory-town"},
  };
  for (const auto& c : cases) {
    // Empty overrides mean that both files take their place from the environment.
    auto p = Paths::Resolve({}, {}, Env(c.env));
    EXPECT_EQ(p.saveFile, c.save);
    EXPECT_EQ(p.logFile, c.log);
    EXPECT_EQ(p.settingsFile, c.settings);
    EXPECT_EQ(p.cacheFolder, c.cache);
    EXPECT_TRUE(p.settingsDefault);
  }
}

TEST(PathsTest, OverridesPutTheLogBesideTheSave) {
  auto env = Env({{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/d"}});
  auto p = Paths::Resolve("/tmp/run/my.db", "/etc/ft.toml", env);
  EXPECT_EQ(p.saveFile, "/tmp/run/my.db");
  EXPECT_EQ(p.logFile, "/tmp/run/factorytown.log");
  EXPECT_EQ(p.settingsFile, "/etc/ft.toml");
  EXPECT_FALSE(p.settingsDefault);
  // A bare file name has no folder part, so the log is a bare name too, relative to the working
  // directory.
  EXPECT_EQ(Paths::Resolve("my.db", {}, env).logFile, "factorytown.log");
}

TEST(PathsTest, CreatesMissingFoldersPrivateAndKeepsExistingOnes) {
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/ft-paths-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string root = tmpl;
  // mkdtemp creates the folder with mode 0700. Widening it to 0755 lets the check further down
  // tell an existing folder left alone from one that was reset to private.
  chmod(root.c_str(), 0755);
  auto p = Paths::Resolve({}, {}, Env({{"HOME", root}, {"XDG_DATA_HOME", root + "/a/b"}}));
  ASSERT_EQ(p.CreateFolders(), "");
  // The parents count as well: /a and /a/b were missing, so they must come out as 0700 just like
  // the last folder.
  for (std::string dir :
       {root + "/a", root + "/a/b", root + "/a/b/factory-town", root + "/.config", root + "/.config/factory-town"}) {
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0) << dir;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
  }
  struct stat st {};
  ASSERT_EQ(stat(root.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(p.CreateFolders(), "");  // a second run finds them

  // A file where a folder should be is reported, not papered over.
  FILE* f = std::fopen((root + "/file").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // The save's parent is a regular file here, so no folder can be made at that path. Both paths
  // are overridden, so an empty environment will do.
  auto blocked = Paths::Resolve(root + "/file/x.db", root + "/none/s.toml", Env({}));
  EXPECT_NE(blocked.CreateFolders(), "");
  std::filesystem::remove_all(root);
}

}  // namespace
