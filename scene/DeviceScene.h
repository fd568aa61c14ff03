#pragma once

struct GameSceneOptions;
namespace engine {
class Engine;
class GameObject;
}  // namespace engine

// The device services' part of the scene: the ads and the panel kept clear of the banner,
// the rewarded-video button, the version labels and the update popup, the store-page
// buttons, the map zoom with its two held buttons, and the balloon over the title street.
void BuildDeviceScene(engine::Engine& engine, engine::GameObject& central, const GameSceneOptions& options);
