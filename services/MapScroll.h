#pragma once

#include "engine/Component.h"
#include "engine/TouchDrag.h"
#include "engine/Widgets.h"

// Scrolls the town map sideways by dragging. It sits on the map content that it moves and
// follows the engine's touches, so the mouse in the window, real fingers and a headless
// run's `touch` lines all drag it alike; a second finger (the pinch zoom) ends the drag.
// A map wider than the canvas stops where its edge meets the canvas's edge. The clamp
// measures the content as drawn, its local scale included, so whatever scales the map
// (the zoom) calls Clamp after each change of scale.
class MapScroll : public engine::ComponentOf<MapScroll>, public engine::DragSurface {
 public:
  static constexpr const char* kType = "MapScroll";

  void Update() override;

  // Moves the map by `dx` canvas units, then clamps it.
  void ScrollBy(float dx);
  // Keeps a map wider than the canvas over the whole canvas width; a narrower one stays
  // where it is.
  void Clamp();

 private:
  // Canvas units to units of the map's parent frame.
  float ToLocal(float dx) const;
  engine::TouchDrag drag_;
};
