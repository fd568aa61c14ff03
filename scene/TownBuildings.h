#pragma once

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

// The six town buildings "build1".."build6" on the town map, each with the parts its
// town levels show as children (chimney, sign, wing, flag), the laboratory panel, and
// the main screen's buttons for the laboratory and the town level; attaches MainBuild
// and the town-level button's component to the central object.
void BuildTownBuildings(engine::Engine& engine, engine::GameObject& central, engine::GameObject& townMap,
                        engine::GameObject& menu);
