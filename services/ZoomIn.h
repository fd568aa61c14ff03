#pragma once

#include "services/HeldZoomButton.h"

// The zoom-in button: one zoom-in step per frame while held.
class ZoomIn : public HeldZoomButton<ZoomIn> {
 public:
  static constexpr const char* kType = "ZoomIn";
  static void Step(MapZoom& t) { t.ZoomIn(); }
};
