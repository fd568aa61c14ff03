#pragma once

namespace engine {
class Engine;
class GameObject;
}  // namespace engine
class Tutorial;

// Adds the warehouse grid, the sell dialog, the tutorial's guide panels and the
// leaderboard panel to the game scene, with their components on the central object.
// Needs the game manager's panels (warehouse, sell dialog) to exist already. The
// tutorial's `factory` and `unlock` panels are wired by whoever builds the sites;
// returns the tutorial for that.
Tutorial& BuildTownScene(engine::Engine& engine, engine::GameObject& central);
