#pragma once

#include <string>

#include "engine/ClockEndpoint.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

// What the deployment decides about the game scene (from the settings file).
struct GameSceneOptions {
  std::string clockUrl = engine::DefaultClockAddress("/");
  double clockTimeoutSeconds = 15.0;
  std::string leaderBoardId1 = "score";
  std::string leaderBoardId2 = "allMoney";
  std::string leaderBoardId3 = "allProduction";
  // The version check, the store pages and the advertising ids (empty: not configured).
  std::string versionUrl;
  bool versionTestMode = false;
  std::string storeHost;
  std::string packageId;
  std::string developerId;
  std::string adAppId;
  std::string bannerUnitId;
  std::string rewardedUnitId;
};

// Builds the game's scene into the engine: the central object "GameManager" with its
// components, the audio manager objects and the canvas with the game manager's panels
// and labels, wired to the fields that refer to them. Returns the central object.
engine::GameObject& BuildGameScene(engine::Engine& engine, const GameSceneOptions& options = {});
