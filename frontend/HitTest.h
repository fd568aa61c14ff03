#pragma once

#include "engine/Math.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace frontend {

// The object a pointer at `canvasPoint` acts on: the top-most (last drawn) active
// object under it that catches the pointer (a button, a pointer handler or a visible
// image), then up its parents to the first button or pointer handler. A pop-up panel
// thus shields what lies below it. nullptr when nothing takes the pointer.
engine::GameObject* HitTest(const engine::Scene& scene, engine::Vec2 canvasPoint);

// The top-most active object under the point that catches the pointer, before the
// walk up to a handler.
engine::GameObject* TopMostUnder(const engine::Scene& scene, engine::Vec2 canvasPoint);

// The object itself or its nearest parent named `name`.
engine::GameObject* SelfOrParentNamed(engine::GameObject* obj, const char* name);

}  // namespace frontend
