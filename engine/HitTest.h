#pragma once

#include <optional>

#include "engine/Math.h"

namespace engine {

class GameObject;
class Scene;

// The object a pointer at `canvasPoint` acts on: the top-most (last drawn) active
// object under it that catches the pointer (a button, a pointer handler, a scroll view
// or a visible image), then up its parents to the first button or pointer handler. A
// pop-up panel thus shields what lies below it, and a scroll view's content is reached
// only through the view's visible part. nullptr when nothing takes the pointer.
GameObject* HitTest(const Scene& scene, Vec2 canvasPoint);

// The top-most active object under the point that catches the pointer, before the
// walk up to a handler.
GameObject* TopMostUnder(const Scene& scene, Vec2 canvasPoint);

// The object itself or its nearest parent named `name`.
GameObject* SelfOrParentNamed(GameObject* obj, const char* name);

// The object whose drag-surface component (a scroll view, the town map's scroll) takes
// a drag that starts at the point: the nearest one up from the top-most object there.
GameObject* DragSurfaceAt(const Scene& scene, Vec2 canvasPoint);

// The part of the canvas where `obj` can be seen and pressed: the intersection of the
// rectangles of the scroll views it lies in; nullopt when it lies in none.
std::optional<Rect> ClipRect(const GameObject& obj);
// True when the object lies in a scroll view and none of it is inside the visible part.
bool ClippedAway(const GameObject& obj);

}  // namespace engine
