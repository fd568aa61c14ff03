#pragma once

#include <array>
#include <string>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine
class Tutorial;

// The town's street, left to right: the products in the order of the production tree
// (each before everything built from it or made of it), every product's sites side by
// side behind a sign with its name, and the town centre's six lots after the first four
// products. x is in the street's units, 0 at the middle of the first screen.
namespace TownLayout {

inline constexpr int kProducts = 38;
inline constexpr int kTownCentre = 0;  // the town centre's place in `kStreetOrder`
inline constexpr std::array<int, kProducts + 1> kStreetOrder = {
    1,  2,  3,  4,  kTownCentre, 22, 23, 5,  6,  7,  8,  9,  10, 19, 24, 11, 12, 13, 14, 15,
    16, 17, 18, 29, 20,          21, 25, 26, 27, 28, 30, 31, 36, 37, 38, 32, 33, 34, 35};
// Sites per product (entry 0: the town centre's lots).
inline constexpr std::array<int, kProducts + 1> kCopies = {6, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1, 4,
                                                           2, 2, 4, 4, 2, 2, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1};
inline constexpr float kSiteSpacing = 80;
inline constexpr float kTownLotSpacing = 90;
inline constexpr float kGroupGap = 40;
inline constexpr float kMinGroupWidth = 160;
// Where the first group starts: far enough in from the screen's left edge that the first
// building's name plate, wider than the building, shows whole at the starting view.
inline constexpr float kStreetStart = -628;
// Local heights in the street: the signs below the road, the late products' taller
// plants (their built height is where the scene puts them).
inline constexpr float kSignY = 647;
inline constexpr float kSignHeight = 32;
// Where the street ("FactorySites" under the town map) stands on the map.
inline constexpr float kStreetY = -880;
inline constexpr float kTallSiteY = 752;

constexpr float GroupWidth(int group) {
  const float spacing = group == kTownCentre ? kTownLotSpacing : kSiteSpacing;
  const float w = spacing * static_cast<float>(kCopies[static_cast<std::size_t>(group)]);
  return w > kMinGroupWidth ? w : kMinGroupWidth;
}
// The middle of a group (a product, or kTownCentre).
constexpr float GroupX(int group) {
  float left = kStreetStart;
  for (int g : kStreetOrder) {
    if (g == group) return left + GroupWidth(g) / 2;
    left += GroupWidth(g) + kGroupGap;
  }
  return left;
}
// The x of a site or town lot relative to its group's middle (copy or lot from 1).
constexpr float OffsetInGroup(int group, int copy) {
  const float spacing = group == kTownCentre ? kTownLotSpacing : kSiteSpacing;
  return (static_cast<float>(copy - 1) - static_cast<float>(kCopies[static_cast<std::size_t>(group)] - 1) / 2) *
         spacing;
}
constexpr float SiteX(int product, int copy) {
  return GroupX(product) + OffsetInGroup(product, copy);
}
// Town building k (1..6).
constexpr float TownLotX(int k) {
  return GroupX(kTownCentre) + OffsetInGroup(kTownCentre, k);
}
// Where the last group ends.
constexpr float StreetEnd() {
  float left = kStreetStart;
  for (int g : kStreetOrder) left += GroupWidth(g) + kGroupGap;
  return left - kGroupGap;
}

// The name of a group's node under the street: "Sites" + product, or "TownCentre".
std::string GroupName(int group);
// The text on a group's sign: the product's name, or "Town centre".
std::string SignText(int group);

}  // namespace TownLayout

// Under `street` (the town map's "FactorySites"), a node per group at its place on the
// street, in street order, each with its sign and (for the town centre) its six empty
// lots; the front end draws a group only while it is on screen. Made once; returns the
// group node of `group`.
engine::GameObject& TownGroup(engine::Engine& engine, engine::GameObject& street, int group);

// Adds the warehouse grid, the sell dialog, the tutorial's guide panels and the
// leaderboard panel to the game scene, with their components on the central object.
// Needs the game manager's panels (warehouse, sell dialog) to exist already. The
// tutorial's `factory` and `unlock` panels are wired by whoever builds the sites;
// returns the tutorial for that.
Tutorial& BuildTownScene(engine::Engine& engine, engine::GameObject& central);
