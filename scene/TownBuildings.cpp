#include "scene/TownBuildings.h"

#include <span>
#include <string>

#include "core/Database.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "scene/Art.h"
#include "scene/TownScene.h"
#include "scene/UiParts.h"
#include "town/MainBuild.h"
#include "town/TownLevelButton.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using Tone = UiParts::Tone;

// The town buildings stand on the town centre's six lots of the street, at the built
// height of the first Wood site; the fifth stands a little higher in the scene (the
// town level places it at the first one's height).
constexpr float kBuiltY = 741.5f;
constexpr Vec2 kSize{88, 104};

struct Part {
  const char* name;
  const char* sprite;
  Vec2 centre;
  Vec2 size;
};
// Children 0..3 of the first four buildings; the last two use the wing and flag.
constexpr Part kChimney{"Chimney", kArtChimney, {29, 48}, {16, 32}};
constexpr Part kSign{"Sign", kArtSign, {0, -30}, {52, 23}};
constexpr Part kWing{"Wing", kArtWing, {-33, -32}, {26, 40}};
constexpr Part kFlag{"Flag", kArtFlag, {3, 66}, {22, 34}};
constexpr Part kWingRight{"Wing", kArtWing, {33, -32}, {26, 40}};

}  // namespace

void BuildTownBuildings(engine::Engine& engine, GameObject& central, GameObject& townMap, GameObject& menu) {
  UiParts p(engine);
  GameObject& canvas = p.Canvas();
  auto& mainBuild = central.AddComponent<MainBuild>();
  mainBuild.lotSize = kLotArtSize;
  GameObject* street = townMap.FindChild("FactorySites");
  if (!street) {
    street = &p.Node("FactorySites", &townMap, {0, 0}, {0, 0});
    street->localPosition = {0, TownLayout::kStreetY, 0};
  }
  GameObject& centre = TownGroup(engine, *street, TownLayout::kTownCentre);
  GameObject** slots[] = {&mainBuild.build1, &mainBuild.build2, &mainBuild.build3,
                          &mainBuild.build4, &mainBuild.build5, &mainBuild.build6};
  for (int n = 1; n <= 6; ++n) {
    // The street's lot k becomes town building k, where the street's layout put it.
    GameObject* lot = centre.FindChild("Lot" + std::to_string(n));
    GameObject& b =
        lot ? *lot : p.Node("Lot", &centre, {TownLayout::OffsetInGroup(TownLayout::kTownCentre, n), 0}, kSize);
    // Its place along the street goes into its local x, as the sites' buildings have it.
    b.name = "build" + std::to_string(n);
    // The first building carries the built look of the first four, the fifth that of
    // the last two; the others' own sprites are never shown.
    const char* sprite = n == 1 ? kArtHouse : n == 5 ? kArtHall : kArtFactory;
    if (auto* image = b.GetComponent<engine::Image>())
      image->sprite = p.resources().LoadSprite(sprite);
    else
      p.Look(b, sprite, UiParts::kWhite);
    auto& rt = *b.GetComponent<engine::RectTransform>();
    const Vec2 at = rt.anchoredPosition();
    rt.SetSize(kSize);
    rt.SetAnchoredPosition({0, 0});
    b.localPosition = {b.localPosition->x + at.x, n == 5 ? kBuiltY + 12 : kBuiltY, 0};
    static constexpr Part kFirstFour[] = {kChimney, kSign, kWing, kFlag};
    static constexpr Part kLastTwo[] = {kWingRight, kFlag};
    const std::span<const Part> parts = n <= 4 ? std::span<const Part>(kFirstFour) : std::span<const Part>(kLastTwo);
    for (const Part& part : parts) p.Box(part.name, &b, part.centre, part.size, UiParts::kWhite, part.sprite);
    *slots[n - 1] = &b;
  }

  const Vec2 labSize{700, 420};
  GameObject& lab = p.Dialog("laboratory", &canvas, labSize);
  GameObject& box = *lab.GetChild(0);
  p.Heading("LabTitle", box, labSize, "Laboratory");
  p.Box("LabPicture", &box, {-180, -20}, {200, 200}, UiParts::kWhite, kArtLaboratory);
  p.Label("LabText", &box, {130, -20}, {360, 200}, "The town's laboratory, where the town's engineers work.", 26);
  p.ButtonObj("Close", &box, {labSize.x / 2 - 34, labSize.y / 2 - 34}, {48, 48}, "X", &mainBuild, {}, Tone::Red);
  lab.SetActive(false);
  mainBuild.laboratory = &lab;
  mainBuild.db = central.GetComponent<Database>();

  auto& level = central.AddComponent<TownLevelButton>();
  level.db = central.GetComponent<Database>();
  p.ButtonObj("Open_3", &menu, {-545, 90}, {170, 58}, "Laboratory", &mainBuild, "Open");
  p.ButtonObj("onClick", &menu, {-545, 20}, {170, 58}, "Town +1", &level, {}, Tone::Green);
}
