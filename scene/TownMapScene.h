#pragma once

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

// The town map object "townMap" under "main" (behind the main screen's bar and buttons),
// made when the scene has none yet.
engine::GameObject& FindOrCreateTownMap(engine::Engine& engine);
