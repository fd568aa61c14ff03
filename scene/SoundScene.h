#pragma once

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

// The music and effect managers on "BgmManager" and "SfxManager" with their sources and
// clips, and the two mute switches in the settings panel ("setting").
void BuildSoundScene(engine::Engine& engine, engine::GameObject& central);
