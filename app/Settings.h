#pragma once

#include <string>
#include <vector>

#include "engine/ClockEndpoint.h"

// Addresses and ids of the deployment, read from one TOML file (docs/settings.toml lists
// every key with its default). Every field has a working default for the bundled local
// clock endpoint and placeholder ids for the built-in house ads.
struct Settings {
  // [web]
  std::string clockUrl = engine::DefaultClockAddress("/");           // clock_url: the clock endpoint
  std::string versionUrl = engine::DefaultClockAddress("/version");  // version_url: the version page
  double timeoutSeconds = 15;                                // timeout_seconds: every web request
  std::string caFile;                                        // ca_file: extra CA for HTTPS; empty: system CAs

  // [store]
  std::string storeHost = "https://play.google.com";  // host: scheme and host of the store pages
  std::string packageId = "com.example.factorytown";  // package_id: the app's store id
  std::string developerId = "Example+Game+Studio";    // developer_id: the developer's store name

  // [leaderboards]
  std::string leaderboardScore = "factorytown.score";            // score
  std::string leaderboardMoney = "factorytown.money";            // money
  std::string leaderboardProduction = "factorytown.production";  // production

  // [ads]
  std::string adAppId = "house-app-0000000001";              // app_id
  std::string bannerUnitId = "house-banner-0000000001";      // banner_unit_id
  std::string rewardedUnitId = "house-rewarded-0000000001";  // rewarded_unit_id
  double houseAdCountdownSeconds = 5;                        // house_countdown_seconds

  // [window]
  int windowWidth = 1280;   // width
  int windowHeight = 720;   // height
  bool fullscreen = false;  // fullscreen

  struct LoadResult {
    bool ok = true;
    std::string error;                  // "FILE:LINE: what", when !ok
    std::vector<std::string> warnings;  // one for each unknown key, also logged
  };

  // Reads `path` over the defaults. A missing file keeps the defaults and is no error; a
  // malformed file, a wrong type or a bad value is (the caller exits with status 2).
  LoadResult Load(const std::string& path);
  // The same from text; `name` is the file name used in messages.
  LoadResult Parse(const std::string& text, const std::string& name);
};
