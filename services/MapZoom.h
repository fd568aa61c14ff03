#pragma once

#include "engine/Component.h"

namespace engine {
class GameObject;
}

// The town map's zoom: a factor in single precision, stepped by a two-finger pinch and by
// the held zoom buttons, written to the map content's scale as (zoom, zoom, 0).
// Registered as `Touchs`: the driver calls it by that name (`call Touchs.ZoomIn`).
class MapZoom : public engine::ComponentOf<MapZoom> {
 public:
  static constexpr const char* kType = "Touchs";

  MapZoom();

  engine::GameObject* content = nullptr;
  float zoom = 1;
  float first = 0;
  float last = 0;

  void Wires(engine::WireCheck& check) const override;
  void Start() override;
  void Update() override;

  void ZoomIn();
  void ZoomOut();
  void touchZoom();

 private:
  void Apply();
};
