#pragma once

#include <vector>

#include "factory/FactorySiteConfig.h"
// The scene's other parts that the sites' builder composes, for its callers.
#include "scene/SoundScene.h"
#include "scene/TownMapScene.h"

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

// The sound managers (BuildSoundScene) and all of the above for the sites of items 1 to
// 4, on the scene's own town map (FindOrCreateTownMap): the one call the game scene
// builder makes.
void BuildFactorySites(engine::Engine& engine, engine::GameObject& central);
