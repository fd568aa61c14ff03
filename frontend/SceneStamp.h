#pragma once

#include "engine/Widgets.h"
#include "frontend/Hasher.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace frontend {

// Fingerprints of what the scene draws. `animated` is set where what is hashed moves by
// itself (smoke).

// What an object itself draws, hashed; true when it draws anything.
bool StampOwn(const engine::GameObject& obj, Hasher& h, bool& animated);
// A leaf that lies wholly outside the canvas shows nothing, wherever it moves
// (engine::LeafOutOfSight), for an object already placed (a walk down the tree places
// each one).
bool OutOfSight(const engine::GameObject& obj, const engine::Placement& at);

}  // namespace frontend
