/*
 * Leads a new player through twelve guide panels, with the step number kept in
 * `db->tutorialCount`. While `db->play` is 0, Update first lets Click move the step on when the
 * game state shows the current task done, then Tutorials shows that step's panel and aims its
 * arrow through Point. TutorialFinal sets step 12, on which the next update pays the bonus and
 * sets `play` to 1, so later frames do nothing.
 */
#include "town/Tutorial.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/Database.h"
#include "core/GameManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"
#include "engine/Wires.h"

// The index is the step number, 0 to 11; step 12 has no text, as it only leads to Closing.
const std::array<const char*, Tutorial::kSteps> Tutorial::kGuideTexts = {
    "Welcome to your town!\nTap the Wood factory to open it.",
    "This is your Wood factory.\nTap the make button to start a job.",
    "The wood is on its way.\nWait for the job to finish, or skip the wait with your cash.",
    "Your wood is ready!\nTap each finished unit to move it into the warehouse.",
    "Well done!\nClose the factory window.",
    "Now open the warehouse\nto see what you have in stock.",
    "Here is your stock.\nTap the wood to sell some of it.",
    "Pick a quantity with + and -,\nthen sell it or close the dialog.",
    "Coins buy new factories.\nClose the warehouse.",
    "Tap an empty lot on the map\nto see what a new factory costs.",
    "Each factory needs materials and coins.\nClose the offer for now.",
    "You are ready to build your town!\nTap the button to collect your starting bonus.",
};

namespace {

// Null counts as hidden. Only the object's own flag is read, not whether its parents are active.
bool Shown(const engine::GameObject* obj) {
  return obj && obj->activeSelf();
}

int Add(int a, int b) {
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT_MIN, INT_MAX));
}

}  // namespace

Tutorial::Tutorial() {
  Bind("TutorialFinal", &Tutorial::TutorialFinal);
}

void Tutorial::Wires(engine::WireCheck& check) const {
  check("db", db)("gm", gm)("warehouse", warehouse)("sell", sell);
  for (std::size_t i = 0; i < tutorials.size(); ++i) check(fmt::format("tutorials[{}]", i), tutorials[i]);
}

void Tutorial::Start() {
  // The site panels are built after the town's; they are found by their scene names.
  if (!factory) factory = gameObject().scene().FindPath("MainCanvas/factory");
  if (!unlock) unlock = gameObject().scene().FindPath("MainCanvas/unlock");
  for (Pointer& p : pointers) {
    if (!p.arrow || p.targetPath.empty()) continue;
    p.target = engine::ObjectHandle(gameObject().scene().FindPath(p.targetPath));
    if (!p.target) engine::Log::Warning("tutorial: a guide's arrow points at " + p.targetPath + ", which is missing");
  }
}

void Tutorial::Update() {
  if (db->play != 0) return;
  Click();
  Tutorials();
}

void Tutorial::TutorialFinal() {
  db->tutorialCount = 12;
}

void Tutorial::Click() {
  // A missing site counts as having nothing queued and nothing finished.
  const SiteProgress* wood1 = gm->Site(1);
  const int count1 = wood1 ? wood1->queued : 0, fcount1 = wood1 ? wood1->finished : 0;
  const int wood = gm->item.size() > 1 ? gm->item[1] : 0;
  int& step = db->tutorialCount;
  // One else-if chain, so a frame moves at most one step on and a condition counts only at its own
  // step: opening the warehouse at step 3 changes nothing. At step 2, having no cash also moves
  // the guide on, even with no unit finished.
  if (step == 0 && Shown(factory))
    step = 1;
  else if (step == 1 && count1 >= 1)
    step = 2;
  else if (step == 2 && fcount1 >= 1)
    step = 3;
  else if (step == 2 && db->cash == 0)
    step = 3;
  else if (step == 3 && fcount1 == 0 && wood >= 1)
    step = 4;
  else if (step == 4 && !Shown(factory))
    step = 5;
  else if (step == 5 && Shown(warehouse))
    step = 6;
  else if (step == 6 && Shown(sell))
    step = 7;
  else if (step == 7 && !Shown(sell))
    step = 8;
  else if (step == 8 && !Shown(warehouse))
    step = 9;
  else if (step == 9 && Shown(unlock))
    step = 10;
  else if (step == 10 && !Shown(unlock))
    step = 11;
}

void Tutorial::Tutorials() {
  const int step = db->tutorialCount;
  if (step == 0) {
    tutorials[0]->SetActive(true);
    Point(0);
  } else if (step >= 1 && step <= 11) {
    // Click raises the step by one at a time, so hiding the previous panel is enough.
    tutorials[static_cast<std::size_t>(step - 1)]->SetActive(false);
    tutorials[static_cast<std::size_t>(step)]->SetActive(true);
    Point(static_cast<std::size_t>(step));
  } else if (step == 12) {
    Closing();
  }
}

void Tutorial::Closing() {
  tutorials[11]->SetActive(false);
  // Ends the guide: Update returns early from the next frame on, so the bonus is paid once.
  db->play = 1;
  db->cash = Add(db->cash, 10);
  db->money = Add(db->money, 100);
  // The starting bonus skips the warehouse test on purpose: it may overfill.
  if (gm->item.size() > 1) gm->item[1] = Add(gm->item[1], 40);
  gm->ItemSave();
}

// Places the arrow so that its tip, not its centre, lands on the target, and hides it while the
// target is missing or inactive.
void Tutorial::Point(std::size_t index) {
  Pointer& p = pointers[index];
  if (!p.arrow) return;
  engine::GameObject* target = p.target.Resolve();
  // A part made anew (a warehouse cell after the grid is rebuilt) is found again by its path.
  if (!target && p.target.IsSet()) {
    target = gameObject().scene().FindPath(p.targetPath);
    p.target = engine::ObjectHandle(target);
  }
  // A part put away (its panel closed) leaves nothing to point at.
  const bool shown = target && target->activeInHierarchy();
  p.arrow->SetActive(shown);
  if (!shown) return;
  const engine::Rect t = engine::WorldRect(*target);
  const engine::Rect a = engine::WorldRect(*p.arrow);
  const engine::GameObject* tipObject = p.arrow->FindChild("Tip");
  // Without a Tip child the arrow's own rectangle stands in, the offset below is zero and the
  // arrow's centre goes to the point.
  const engine::Rect tip = tipObject ? engine::WorldRect(*tipObject) : a;
  // Where the tip goes: a little inside the part's edge that faces the arrow, halfway along it.
  const float insetX = std::min(10.0f, (t.xMax - t.xMin) / 2), insetY = std::min(10.0f, (t.yMax - t.yMin) / 2);
  const engine::Vec2 mid{(t.xMin + t.xMax) / 2, (t.yMin + t.yMax) / 2};
  engine::Vec2 point = mid;
  // For a part from x 100 to 200, Left gives 110 and Right gives 190. A part 12 wide has an inset
  // of 6, so both sides give its middle and never cross it.
  switch (p.side) {
    case Pointer::Side::Left:
      point.x = t.xMin + insetX;
      break;
    case Pointer::Side::Right:
      point.x = t.xMax - insetX;
      break;
    case Pointer::Side::Above:
      point.y = t.yMax - insetY;
      break;
    case Pointer::Side::Below:
      point.y = t.yMin + insetY;
      break;
  }
  // The tip's centre minus the arrow's centre. With an arrow from x -20 to 20 and a tip from 10 to
  // 20 the offset is 15, so a point at 110 puts the arrow's centre at 95.
  const engine::Vec2 tipFromCentre{(tip.xMin + tip.xMax - a.xMin - a.xMax) / 2,
                                   (tip.yMin + tip.yMax - a.yMin - a.yMax) / 2};
  engine::Vec2 centre{point.x - tipFromCentre.x, point.y - tipFromCentre.y};
  // A part scrolled out of sight keeps its arrow on the screen's edge, toward it.
  const engine::Vec2 canvas = engine::CanvasSize();
  const float halfW = (a.xMax - a.xMin) / 2, halfH = (a.yMax - a.yMin) / 2;
  // The limits take the canvas as centred on 0: with a width of 800 and an arrow 40 wide, x stays
  // within -380 to 380. The max keeps the upper limit from falling below the lower one when the
  // arrow is wider than the canvas, which std::clamp does not allow.
  centre.x = std::clamp(centre.x, -canvas.x / 2 + halfW, std::max(-canvas.x / 2 + halfW, canvas.x / 2 - halfW));
  centre.y = std::clamp(centre.y, -canvas.y / 2 + halfH, std::max(-canvas.y / 2 + halfH, canvas.y / 2 - halfH));
  p.arrow->SetPosition({centre.x, centre.y, p.arrow->localPosition->z});
}
