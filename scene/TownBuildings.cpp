#include "scene/TownBuildings.h"

#include <span>
#include <string>

#include "core/Database.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "scene/Art.h"
#include "scene/UiParts.h"
#include "town/MainBuild.h"
#include "town/test.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using Tone = UiParts::Tone;

// The town buildings stand in a row of their own behind the factory sites' street,
// between the left menu column and the guide panels; heights are local to the row, as
// the sites' are to theirs.
constexpr float kRowY = -751.5f;
constexpr float kFirstX = -410;
constexpr float kSpacing = 140;
constexpr float kBuiltY = 741.5f;
constexpr Vec2 kSize{110, 120};

struct Part {
  const char* name;
  const char* sprite;
  Vec2 centre;
  Vec2 size;
};
// Children 0..3 of the first four buildings; the last two use the wing and flag.
constexpr Part kChimney{"Chimney", kArtChimney, {36, 56}, {20, 40}};
constexpr Part kSign{"Sign", kArtSign, {0, -36}, {62, 27}};
constexpr Part kWing{"Wing", kArtWing, {-66, -30}, {44, 60}};
constexpr Part kFlag{"Flag", kArtFlag, {4, 78}, {28, 42}};
constexpr Part kWingRight{"Wing", kArtWing, {66, -30}, {44, 60}};

}  // namespace

void BuildTownBuildings(engine::Engine& engine, GameObject& central, GameObject& townMap, GameObject& menu) {
  UiParts p(engine);
  GameObject& canvas = p.Canvas();
  auto& mainBuild = central.AddComponent<MainBuild>();
  GameObject& row = p.Node("TownBuildings", &townMap, {0, 0}, {0, 0});
  row.localPosition = {0, kRowY, 0};
  GameObject** slots[] = {&mainBuild.build1, &mainBuild.build2, &mainBuild.build3,
                          &mainBuild.build4, &mainBuild.build5, &mainBuild.build6};
  for (int n = 1; n <= 6; ++n) {
    // The first building carries the built look of the first four, the fifth that of
    // the last two; the others' own sprites are never shown.
    const char* sprite = n == 1 ? kArtHouse : n == 5 ? kArtHall : kArtFactory;
    GameObject& b = p.Box("build" + std::to_string(n), &row, {0, 0}, kSize, UiParts::kWhite, sprite);
    // The fifth stands a little higher in the scene; the town level places it at the
    // first one's height.
    b.localPosition = {kFirstX + kSpacing * float(n - 1), n == 5 ? kBuiltY + 12 : kBuiltY, 0};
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

  auto& level = central.AddComponent<test>();
  level.db = central.GetComponent<Database>();
  p.ButtonObj("Open_3", &menu, {-545, 90}, {170, 58}, "Laboratory", &mainBuild, "Open");
  p.ButtonObj("onClick", &menu, {-545, 20}, {170, 58}, "Town +1", &level, {}, Tone::Green);
}
