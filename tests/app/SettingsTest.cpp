/*
 * Checks how a TOML settings file changes the built-in defaults, and what is said when it cannot.
 * Parse takes text and the name to use in messages; Load takes a path and refuses unsuitable
 * files. Both return a result with ok, error and warnings, and fill in the Settings they are
 * called on. A missing file or an unknown key is no failure, while a bad value or bad syntax is,
 * and its message begins with file name and line.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Settings.h"
#include "engine/Log.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

namespace {

// The capture is a member so that it lasts for the whole of each test. What Parse logs meanwhile
// can be read back with engine::Log::TakeCaptured.
class SettingsTest : public ::testing::Test {
 protected:
  CapturedLog log;
};

// Having no settings file is a normal start: the result is ok and the defaults stay in force.
TEST_F(SettingsTest, MissingFileKeepsTheDefaults) {
  Settings s;
  auto r = s.Load("/nonexistent/factory-town/settings.toml");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(s.clockUrl, "http://127.0.0.1:8123/");
  EXPECT_EQ(s.versionUrl, "http://127.0.0.1:8123/version");
  EXPECT_EQ(s.timeoutSeconds, 15);
  EXPECT_EQ(s.houseAdCountdownSeconds, 5);
  EXPECT_FALSE(s.versionTestMode);
  // The publisher's store and advertising ids have no built-in value.
  for (const std::string* id :
       {&s.storeHost, &s.packageId, &s.developerId, &s.adAppId, &s.bannerUnitId, &s.rewardedUnitId})
    EXPECT_EQ(*id, "");
}

TEST_F(SettingsTest, StoreHostIsAnHttpAddressOrEmpty) {
  Settings s;
  ASSERT_TRUE(s.Parse("[store]\nhost = \"https://store.example\"\n", "s.toml").ok);
  EXPECT_EQ(s.storeHost, "https://store.example");
  // The same object is parsed into again, so an explicit empty value has to replace the host left
  // by the parse before it.
  ASSERT_TRUE(s.Parse("[store]\nhost = \"\"\n", "s.toml").ok);
  EXPECT_EQ(s.storeHost, "");
  auto r = s.Parse("[store]\nhost = \"javascript:alert(1)\"\n", "s.toml");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "s.toml:2: 'store.host' must be an http:// or https:// address, or empty");
}

// The documented file must say exactly what the code does when there is no file.
TEST_F(SettingsTest, DocumentedFileEqualsTheDefaults) {
  Settings fromFile;
  // FT_SOURCE_DIR is set by the build, so the file is found whatever folder the test runs in.
  auto r = fromFile.Load(std::string(FT_SOURCE_DIR) + "/docs/settings.toml");
  ASSERT_TRUE(r.ok) << r.error;
  // A warning here would mean that the document names a key the code does not know.
  EXPECT_TRUE(r.warnings.empty());
  Settings d;
  // The fields are compared one by one, so a new setting is covered only once it has its own line
  // here.
  EXPECT_EQ(fromFile.clockUrl, d.clockUrl);
  EXPECT_EQ(fromFile.versionUrl, d.versionUrl);
  EXPECT_EQ(fromFile.timeoutSeconds, d.timeoutSeconds);
  EXPECT_EQ(fromFile.caFile, d.caFile);
  EXPECT_EQ(fromFile.versionTestMode, d.versionTestMode);
  EXPECT_EQ(fromFile.storeHost, d.storeHost);
  EXPECT_EQ(fromFile.packageId, d.packageId);
  EXPECT_EQ(fromFile.developerId, d.developerId);
  EXPECT_EQ(fromFile.leaderboardScore, d.leaderboardScore);
  EXPECT_EQ(fromFile.leaderboardMoney, d.leaderboardMoney);
  EXPECT_EQ(fromFile.leaderboardProduction, d.leaderboardProduction);
  EXPECT_EQ(fromFile.adAppId, d.adAppId);
  EXPECT_EQ(fromFile.bannerUnitId, d.bannerUnitId);
  EXPECT_EQ(fromFile.rewardedUnitId, d.rewardedUnitId);
  EXPECT_EQ(fromFile.houseAdCountdownSeconds, d.houseAdCountdownSeconds);
  EXPECT_EQ(fromFile.windowWidth, d.windowWidth);
  EXPECT_EQ(fromFile.windowHeight, d.windowHeight);
  EXPECT_EQ(fromFile.fullscreen, d.fullscreen);
}

TEST_F(SettingsTest, FileOverridesOnlyWhatItNames) {
  Settings s;
  auto r = s.Parse(R"(
[web]
clock_url = "https://clock.example:8443/now"
timeout_seconds = 2.5
ca_file = "/etc/factory-town/ca.pem"
[leaderboards]
money = "board-money"
[ads]
house_countdown_seconds = 0
[window]
width = 800
fullscreen = true
)",
                   "s.toml");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(s.clockUrl, "https://clock.example:8443/now");
  EXPECT_EQ(s.timeoutSeconds, 2.5);
  EXPECT_EQ(s.caFile, "/etc/factory-town/ca.pem");
  EXPECT_EQ(s.leaderboardMoney, "board-money");
  // The score board shares its table with the money board that was set, so defaults are kept key
  // by key, not table by table.
  EXPECT_EQ(s.leaderboardScore, Settings{}.leaderboardScore);
  EXPECT_EQ(s.houseAdCountdownSeconds, 0);
  EXPECT_EQ(s.windowWidth, 800);
  EXPECT_EQ(s.windowHeight, 720);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_EQ(s.versionUrl, Settings{}.versionUrl);
}

TEST_F(SettingsTest, UnknownKeysWarnOnceEachAndAreIgnored) {
  Settings s;
  auto r = s.Parse("[web]\nclock_url = \"http://c.example/\"\nclok_url = \"x\"\n\n[sound]\nvolume = 3\n", "s.toml");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(s.clockUrl, "http://c.example/");
  EXPECT_EQ(r.warnings, (std::vector<std::string>{"s.toml:3: unknown setting 'web.clok_url' ignored",
                                                  "s.toml:5: unknown setting 'sound' ignored"}));
  // The same two warnings also go to the log, not just into the result.
  EXPECT_EQ(engine::Log::TakeCaptured().size(), 2u);
}

TEST_F(SettingsTest, BadFilesNameTheFileLineAndKeyAndChangeNothing) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Each error is only the beginning of the expected message. The two syntax errors stop at the
  // position, leaving the parser's own words free. 9223372036854775807 is the largest signed
  // 64-bit number: it reads as a valid TOML integer, so it is the setting's range that refuses it.
  const Case cases[] = {
      {"[web]\nclock_url = \"http://a/\"\ntimeout_seconds = = 3\n", "s.toml:3: "},
      {"[web\n", "s.toml:1: "},
      {"[web]\n\ntimeout_seconds = \"15\"\n", "s.toml:3: 'web.timeout_seconds' must be a number of seconds"},
      {"[web]\ntimeout_seconds = -1\n", "s.toml:2: 'web.timeout_seconds' must be a number of seconds"},
      // Out of range for the conversions to milliseconds and frames.
      {"[web]\ntimeout_seconds = 1e300\n", "s.toml:2: 'web.timeout_seconds' must be a number of seconds"},
      {"[ads]\nhouse_countdown_seconds = 1e300\n", "s.toml:2: 'ads.house_countdown_seconds' must be a number"},
      {"[ads]\n\nhouse_countdown_seconds = 9223372036854775807\n", "s.toml:3: 'ads.house_countdown_seconds'"},
      {"[window]\nwidth = 9223372036854775807\n", "s.toml:2: 'window.width' must be a whole number"},
      {"[web]\nclock_url = 8123\n", "s.toml:2: 'web.clock_url' must be an http:// or https:// address"},
      {"[web]\nclock_url = \"file:///etc/passwd\"\n", "s.toml:2: 'web.clock_url' must be an http://"},
      {"[store]\npackage_id = [\"a\"]\n", "s.toml:2: 'store.package_id' must be a string"},
      {"[window]\nwidth = 0\n", "s.toml:2: 'window.width' must be a whole number"},
      {"[window]\nheight = 7.5\n", "s.toml:2: 'window.height' must be a whole number"},
      {"[window]\nfullscreen = \"yes\"\n", "s.toml:2: 'window.fullscreen' must be true or false"},
      {"web = 3\n", "s.toml:1: 'web' must be a table"},
      // No limit at all is not what a timeout of 0 would mean to the clock: out of range.
      {"[web]\ntimeout_seconds = 0\n", "s.toml:2: 'web.timeout_seconds' must be a number of seconds from 0.001"},
      {"[web]\ntimeout_seconds = 0.0001\n", "s.toml:2: 'web.timeout_seconds' must be a number of seconds from"},
  };
  for (const auto& c : cases) {
    Settings s;
    auto r = s.Parse(c.text, "s.toml");
    EXPECT_FALSE(r.ok) << c.text;
    // rfind with position 0 can match only at the start, which makes this a test for a prefix.
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << c.text << "\n -> " << r.error;
    EXPECT_EQ(s.clockUrl, Settings{}.clockUrl) << c.text;
    EXPECT_EQ(s.timeoutSeconds, 15) << c.text;
  }
}

// Values that become addresses or paths are bounded: a megabyte of address is no address.
TEST_F(SettingsTest, AddressesAndPathsHaveABoundedLength) {
  struct Case {
    const char* table;
    const char* key;
    std::string prefix;
    std::size_t limit;
  };
  // The limit counts the whole value, prefix included.
  const Case cases[] = {
      {"web", "clock_url", "http://c.example/", 2048},
      {"web", "version_url", "https://c.example/", 2048},
      {"store", "host", "https://", 2048},
      {"store", "package_id", "", 2048},
      {"store", "developer_id", "", 2048},
      {"web", "ca_file", "/", 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto text = [&](std::size_t size) {
      return fmt::format("[{}]\n{} = \"{}{}\"\n", c.table, c.key, c.prefix, std::string(size - c.prefix.size(), 'a'));
    };
    Settings s;
    EXPECT_TRUE(s.Parse(text(c.limit), "s.toml").ok) << "at the bound";
    auto r = s.Parse(text(c.limit + 1), "s.toml");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, fmt::format("s.toml:2: '{}.{}' is longer than {} bytes", c.table, c.key, c.limit));
    // The object above already holds the value accepted at the bound, so a new one is needed to
    // see that a refused parse leaves the defaults.
    Settings fresh;
    EXPECT_FALSE(fresh.Parse(text(10'000'000), "s.toml").ok);
    EXPECT_EQ(fresh.clockUrl, Settings{}.clockUrl);
  }
}

// Only a regular file of a sane size is read: anything else is refused without reading it
// (a device would never end), as a folder is.
TEST_F(SettingsTest, LoadRefusesWhatIsNotARegularFileOrIsTooLarge) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  const std::string big = dir.File("big.toml");
  // The filler is one long TOML comment, so size is the only reason to refuse this file. The
  // unnamed stream closes at the end of the statement, so the bytes are on file before Load runs.
  std::ofstream(big) << "[web]\n" << std::string(1024 * 1024, '#') << "\n";
  const std::string atCap = dir.File("cap.toml");
  // 6 bytes of header line, 1 for the #, 1048568 letters and 1 newline make 1048576, exactly the
  // limit, which is still read.
  std::ofstream(atCap) << "[web]\n#" << std::string(1024 * 1024 - 8, 'x') << "\n";
  ASSERT_EQ(std::filesystem::file_size(atCap), 1024u * 1024u);
  struct Case {
    std::string path;
    std::string error;  // empty: read
  };
  // /dev/null would read as an empty file and load without complaint, so its refusal must come
  // from the check of the file type.
  const Case cases[] = {
      {dir.File("folder"), dir.File("folder") + ": cannot read the settings file: it is a folder"},
      {"/dev/null", "/dev/null: cannot read the settings file: it is a character device"},
      {big, big + ": cannot read the settings file: it is larger than 1048576 bytes"},
      {atCap, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Settings s;
    auto r = s.Load(c.path);
    EXPECT_EQ(r.ok, c.error.empty());
    EXPECT_EQ(r.error, c.error);
  }
}

TEST_F(SettingsTest, LoadReportsTheFileName) {
  char tmpl[] = "/tmp/ft-settings-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string path = std::string(tmpl) + "/settings.toml";
  std::ofstream(path) << "[ads]\napp_id = \"a\"\nbanner_unit_id = true\n";
  Settings s;
  auto r = s.Load(path);
  EXPECT_FALSE(r.ok);
  // Load uses the full path as the name in its messages, where Parse uses the name it is handed.
  EXPECT_EQ(r.error.rfind(path + ":3: 'ads.banner_unit_id'", 0), 0u) << r.error;
  std::filesystem::remove_all(tmpl);
}

}  // namespace
