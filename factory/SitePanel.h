#pragma once

#include <array>

namespace engine {
class GameObject;
struct Sprite;
}  // namespace engine
class FactorySite;

// Fills one site's share of the town's panels: the build offer (its image, the cost icons
// and counts), the production panel (title, recipe, the ten buttons) and, every frame
// while the panel is open, the queue and output lines, the bar and the time texts. It
// holds nothing of its own: what it shows is the site's state, and the buttons call the
// site's operations.
class SitePanel {
 public:
  explicit SitePanel(FactorySite& site) : site_(site) {}

  // The offer on `unlockPanel`: the product's image, the build cost and its buttons.
  void FillOffer(engine::GameObject* unlockPanel);
  // The production panel, as this site opens it.
  void FillProduction();
  // The open panel's moving parts, once a frame.
  void Refresh();
  void lines(int count, const std::array<engine::GameObject*, 6>& queueLines, const engine::Sprite* sprite);
  void finishLine(int count, const std::array<engine::GameObject*, 6>& outputLines, const engine::Sprite* sprite);

 private:
  FactorySite& site_;
};
