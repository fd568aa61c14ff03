#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

// A coin that flies from the sell dialog to the top-right corner and then goes away.
class Coin : public engine::ComponentOf<Coin> {
 public:
  static constexpr const char* kType = "Coin";

  engine::Vec3 target;
  engine::Vec3 sum;
  engine::Vec3 num{1, 1, 0};
  float speed = 5.0f;

  void Start() override;
  void Update() override;

  // The flight target for a canvas whose centre sits at `canvasLocal` in screen units
  // measured from the bottom-left corner: 40 units left of and below the top-right.
  static engine::Vec3 TargetFor(engine::Vec3 canvasLocal);
};
