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

}  // namespace frontend
