#pragma once

#include "engine/Component.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

// Keeps one panel clear of the banner: when the scene starts its bottom edge rises by the
// banner's height in canvas units (nothing when the ads have been bought away).
class AdSizeSetting : public engine::ComponentOf<AdSizeSetting> {
 public:
  static constexpr const char* kType = "AdSizeSetting";

  engine::GameObject* gameManager = nullptr;
  engine::RectTransform* rectTransform = nullptr;

  void Wires(engine::WireCheck& check) const override;
  void Start() override;

  // The banner's `dpHeight` density-independent pixels in units of a canvas
  // `canvasHeight` high, on a screen `screenHeight` pixels high at `dpi`.
  static float Gap(float canvasHeight, float dpHeight, float dpi, int screenHeight);
};
