#include "town/Tutorial.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/Database.h"
#include "core/GameManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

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

bool Shown(const engine::GameObject* obj) {
  return obj && obj->activeSelf();
}

void SetActive(engine::GameObject* obj, bool on) {
  if (obj) obj->SetActive(on);
}

int Add(int a, int b) {
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT_MIN, INT_MAX));
}

}  // namespace

Tutorial::Tutorial() {
  Bind("TutorialFinal", &Tutorial::TutorialFinal);
}

void Tutorial::Start() {
  db = gameObject().GetComponent<Database>();
  gm = gameObject().GetComponent<GameManager>();
  // The site panels are built after the town's; they are found by their scene names.
  if (!factory) factory = gameObject().scene().FindPath("MainCanvas/factory");
  if (!unlock) unlock = gameObject().scene().FindPath("MainCanvas/unlock");
}

void Tutorial::Update() {
  if (!db || db->play != 0) return;
  Click();
  Tutorials();
}

void Tutorial::TutorialFinal() {
  if (db) db->tutorialCount = 12;
}

void Tutorial::Click() {
  if (!db || !gm) return;
  const SiteProgress* wood1 = gm->Site(1);
  const int count1 = wood1 ? wood1->queued : 0, fcount1 = wood1 ? wood1->finished : 0;
  const int wood = gm->item.size() > 1 ? gm->item[1] : 0;
  int& step = db->tutorialCount;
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
  if (!db) return;
  const int step = db->tutorialCount;
  if (step == 0) {
    SetActive(tutorials[0], true);
  } else if (step >= 1 && step <= 11) {
    SetActive(tutorials[static_cast<std::size_t>(step - 1)], false);
    SetActive(tutorials[static_cast<std::size_t>(step)], true);
  } else if (step == 12) {
    Closing();
  }
}

void Tutorial::Closing() {
  SetActive(tutorials[11], false);
  db->play = 1;
  db->cash = Add(db->cash, 10);
  db->money = Add(db->money, 100);
  // The starting bonus skips the warehouse test on purpose: it may overfill.
  if (gm && gm->item.size() > 1) gm->item[1] = Add(gm->item[1], 40);
  if (gm) gm->ItemSave();
}
