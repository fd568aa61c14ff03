#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/ClockEndpoint.h"

// Addresses and ids of the deployment, read from one TOML file (docs/settings.toml lists
// every key with its default). The web addresses default to the bundled local clock
// endpoint; the store and advertising ids belong to a publisher and are empty by default.
struct Settings {
  // [web]
  std::string clockUrl = engine::DefaultClockAddress("/");           // clock_url: the clock endpoint
  std::string versionUrl = engine::DefaultClockAddress("/version");  // version_url: the version page
  double timeoutSeconds = 15;                                        // timeout_seconds: every web request
  std::string caFile;                                                // ca_file: extra CA for HTTPS; empty: system CAs
  bool versionTestMode = false;                                      // version_test_mode: skip the version check

  // [store]
  std::string storeHost;    // host: scheme and host of the store pages; empty: no store pages
  std::string packageId;    // package_id: the app's store id
  std::string developerId;  // developer_id: the developer's store name

  // [leaderboards]
  std::string leaderboardScore = "factorytown.score";            // score
  std::string leaderboardMoney = "factorytown.money";            // money
  std::string leaderboardProduction = "factorytown.production";  // production

  // [ads]
  std::string adAppId;                 // app_id
  std::string bannerUnitId;            // banner_unit_id
  std::string rewardedUnitId;          // rewarded_unit_id
  double houseAdCountdownSeconds = 5;  // house_countdown_seconds

  // [window]
  int windowWidth = 1280;   // width
  int windowHeight = 720;   // height
  bool fullscreen = false;  // fullscreen

  // A settings file is a page of text; a larger one is refused unread.
  static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

  struct LoadResult {
    bool ok = true;
    std::string error;                  // "FILE:LINE: what", when !ok
    std::vector<std::string> warnings;  // one for each unknown key, also logged
  };

  // Reads `path` over the defaults. A missing file keeps the defaults and is no error; a
  // file that is not a regular file or is larger than kMaxFileBytes, a malformed file, a
  // wrong type or a bad value is (the caller exits with status 2).
  LoadResult Load(const std::string& path);
  // The same from text; `name` is the file name used in messages.
  LoadResult Parse(const std::string& text, const std::string& name);
};
