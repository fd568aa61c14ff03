/*
 * Draws the town's buildings from a single number, the build level. Start records how a placed
 * building looks and then turns all six into empty lots; Paint replays the step table up to the
 * current level every frame. A step either places a building or switches on one of its children,
 * so the scene follows the level without storing anything of its own.
 */
#include "town/MainBuild.h"

#include "core/Database.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "engine/Wires.h"

namespace {

// Marks a step that places the building itself; being negative, it cannot clash with a child
// index.
constexpr int kPlace = -1;

void SetSprite(engine::GameObject& o, const engine::Sprite* sprite) {
  if (auto* image = o.GetComponent<engine::Image>()) image->sprite = sprite;
}

// An empty lot and a placed building each show at their own size (none given: unchanged).
void Resize(engine::GameObject& o, engine::Vec2 size) {
  auto* rect = o.GetComponent<engine::RectTransform>();
  // Setting the size only when it differs spares repeated writes, since Paint comes here every
  // frame.
  if (rect && size.x > 0 && rect->size() != size) rect->SetSize(size);
}

const engine::Sprite* SpriteOf(const engine::GameObject* o) {
  const auto* image = o ? o->GetComponent<engine::Image>() : nullptr;
  return image ? image->sprite : nullptr;
}

}  // namespace

// In every group of four the fourth building comes before the third.
const std::array<MainBuild::Step, MainBuild::kLevels> MainBuild::kSteps = {{
    {1, kPlace}, {2, kPlace}, {4, kPlace}, {3, kPlace},  // 1-4
    {1, 0},      {2, 0},      {4, 0},      {3, 0},       // 5-8
    {5, kPlace}, {6, kPlace},                            // 9-10
    {1, 1},      {2, 1},      {4, 1},      {3, 1},       // 11-14
    {5, 0},      {6, 0},                                 // 15-16
    {1, 2},      {2, 2},      {4, 2},      {3, 2},       // 17-20
    {5, 1},      {6, 1},                                 // 21-22
    {1, 3},      {2, 3},      {4, 3},      {3, 3},       // 23-26
}};

MainBuild::MainBuild() {
  Bind("Open", &MainBuild::Open);
  Bind("Close", &MainBuild::Close);
}

engine::GameObject* MainBuild::Building(int n) const {
  switch (n) {
    case 1:
      return build1;
    case 2:
      return build2;
    case 3:
      return build3;
    case 4:
      return build4;
    case 5:
      return build5;
    case 6:
      return build6;
    default:
      return nullptr;
  }
}

void MainBuild::Wires(engine::WireCheck& check) const {
  check("db", db)("build1", build1)("build2", build2)("build3", build3)("build4", build4)("build5", build5)(
      "build6", build6)("laboratory", laboratory);
}

void MainBuild::Start() {
  noneBuild = engine().resources.LoadSprite("Road/landscapeTiles_083");
  // The height of build1 in the scene serves as the placed height of all six buildings, so it must
  // be read before the loop lowers it.
  tall = build1->localPosition->y;
  if (const auto* rect = build1->GetComponent<engine::RectTransform>()) builtSize = rect->size();
  // Read before the reset below overwrites them.
  buildImg1 = SpriteOf(build1);
  // One sprite serves buildings 1 to 4 and another serves 5 and 6, so one building of each kind is
  // sampled.
  buildImg2 = SpriteOf(build5);
  for (int n = 1; n <= 6; ++n) {
    engine::GameObject* b = Building(n);
    // These counts match the child indexes in the step table: 0 to 3 for buildings 1 to 4, 0 and 1
    // for 5 and 6.
    const std::size_t children = n <= 4 ? 4 : 2;
    for (std::size_t k = 0; k < children; ++k)
      if (engine::GameObject* c = b->GetChild(k)) c->SetActive(false);
    b->localPosition = {b->localPosition->x, kEmptyLotY, 0};
    Resize(*b, lotSize);
    SetSprite(*b, noneBuild);
  }
}

void MainBuild::Update() {
  Paint();
}

void MainBuild::Paint() {
  const int level = db->build;
  // Any other level would index outside the table, so the scene stays as it is.
  if (level < 1 || level > kLevels) return;
  // Level 7 places 1, 2, 4 and 3, then shows child 0 of 1, 2 and 4. Steps are only added here: a
  // level that drops does not take buildings away.
  for (int l = 0; l < level; ++l) {
    const Step s = kSteps[static_cast<std::size_t>(l)];
    engine::GameObject* b = Building(s.building);
    // Only height, size and sprite change; the building keeps its own x.
    if (s.child == kPlace) {
      b->localPosition = {b->localPosition->x, tall, 0};
      Resize(*b, builtSize);
      SetSprite(*b, s.building <= 4 ? buildImg1 : buildImg2);
    } else if (engine::GameObject* c = b->GetChild(static_cast<std::size_t>(s.child))) {
      c->SetActive(true);
    }
  }
}

void MainBuild::Open() {
  laboratory->SetActive(true);
}

void MainBuild::Close() {
  laboratory->SetActive(false);
}
