#pragma once

#include <vector>

#include "factory/FactorySiteConfig.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

// The factory sites' part of the scene: one production panel ("factory") and one build
// offer ("unlock") that every site rebinds when it opens them, a building for each row
// under `townMap`, and one FactorySite component per row on the central object.
// Call before Engine::Boot, after the game scene has made "MainCanvas".
void BuildFactoryScene(engine::Engine& engine, engine::GameObject& central, engine::GameObject& townMap);
void BuildFactoryScene(engine::Engine& engine, engine::GameObject& central, engine::GameObject& townMap,
                       const std::vector<FactorySiteConfig>& rows);

// The music and effect managers on "BgmManager" and "SfxManager" with their sources and
// clips, and the two mute switches in the settings panel ("setting").
void BuildSoundScene(engine::Engine& engine, engine::GameObject& central);

// All of the above for the sites of items 1 to 4, on the scene's own town map: the one
// call the game scene builder makes.
void BuildFactorySites(engine::Engine& engine, engine::GameObject& central);

// The town map object "townMap" under "main" (behind the main screen's bar and buttons),
// made when the scene has none yet.
engine::GameObject& FindOrCreateTownMap(engine::Engine& engine);
