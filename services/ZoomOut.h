#pragma once

#include "services/HeldZoomButton.h"

// The zoom-out button: one zoom-out step per frame while held.
class ZoomOut : public HeldZoomButton<ZoomOut> {
 public:
  static constexpr const char* kType = "ZoomOut";
  static void Step(MapZoom& t) { t.ZoomOut(); }
};
