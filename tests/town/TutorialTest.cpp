#include <gtest/gtest.h>

#include "tests/town/TownWorld.h"

namespace {

// Which guide panels are shown, as a 12-character mask ("010000000000": tutorial2).
std::string Shown(const TownWorld& w) {
  std::string mask;
  for (engine::GameObject* p : w.tutorial->tutorials) mask += p->activeSelf() ? '1' : '0';
  return mask;
}
std::string Only(int panel) {
  std::string mask(12, '0');
  mask[static_cast<std::size_t>(panel - 1)] = '1';
  return mask;
}

TEST(TutorialTest, AFreshGameShowsTheFirstGuideAtStepZero) {
  TownWorld w;
  w.Frames(1);
  EXPECT_EQ(w.db->tutorialCount, 0);
  EXPECT_EQ(Shown(w), Only(1));
  for (const char* text : Tutorial::kGuideTexts) EXPECT_GT(std::string(text).size(), 20u);
}

// Every transition: from `step`, nothing happens until `make` brings the condition
// true; then one frame moves to step + 1 and swaps the guide panels.
struct Transition {
  int step;
  const char* what;
  std::function<void(TownWorld&)> before;  // the state the step was reached in
  std::function<void(TownWorld&)> make;
};

std::vector<Transition> Transitions() {
  static const auto wood = [](TownWorld& w) { w.factory->SetActive(true); };
  return {
      {0, "open the Wood site", nullptr, wood},
      {1, "queue a job", wood, [](TownWorld& w) { w.gm->sites[1].queued = 1; }},
      {2, "a unit is finished", [](TownWorld& w) { wood(w), w.gm->sites[1].queued = 1; },
       [](TownWorld& w) { w.gm->sites[1].finished = 1; }},
      {2, "the cash is spent", [](TownWorld& w) { wood(w), w.gm->sites[1].queued = 1; },
       [](TownWorld& w) { w.db->cash = 0; }},
      {3, "every finished unit collected", [](TownWorld& w) { wood(w), w.gm->sites[1].finished = 2; },
       [](TownWorld& w) { w.gm->sites[1].finished = 0, w.Stock(1) = 2; }},
      {4, "close the site", wood, [](TownWorld& w) { w.factory->SetActive(false); }},
      {5, "open the warehouse", nullptr, [](TownWorld& w) { w.gm->WarehouseOpen(); }},
      {6, "open the sell dialog", [](TownWorld& w) { w.gm->WarehouseOpen(); },
       [](TownWorld& w) { w.gm->sell->SetActive(true); }},
      {7, "close the sell dialog", [](TownWorld& w) { w.gm->WarehouseOpen(), w.gm->sell->SetActive(true); },
       [](TownWorld& w) { w.sells->Cancel(); }},
      {8, "close the warehouse", [](TownWorld& w) { w.gm->WarehouseOpen(); }, [](TownWorld& w) { w.gm->Closes(); }},
      {9, "open a build offer", nullptr, [](TownWorld& w) { w.unlock->SetActive(true); }},
      {10, "close the build offer", [](TownWorld& w) { w.unlock->SetActive(true); },
       [](TownWorld& w) { w.unlock->SetActive(false); }},
      {11, "the final button", nullptr, [](TownWorld& w) { w.tutorial->TutorialFinal(); }},
  };
}

TEST(TutorialTest, EveryStepWaitsForItsConditionAndMovesOnByOne) {
  for (const Transition& t : Transitions()) {
    SCOPED_TRACE(testing::Message() << "step " << t.step << ": " << t.what);
    TownWorld w([&](engine::PreferencesStore& p) { p.SetInt("tutorialCount", t.step); });
    if (t.before) t.before(w);
    w.Frames(3);
    ASSERT_EQ(w.db->tutorialCount, t.step);
    EXPECT_EQ(Shown(w), Only(t.step + 1));
    t.make(w);
    w.Frames(1);
    if (t.step == 11) {
      // The final button jumps to 12; the same frame runs the closing step.
      EXPECT_EQ(w.db->tutorialCount, 12);
      EXPECT_EQ(Shown(w), std::string(12, '0'));
      continue;
    }
    EXPECT_EQ(w.db->tutorialCount, t.step + 1);
    EXPECT_EQ(Shown(w), Only(t.step + 2));
  }
}

TEST(TutorialTest, CollectingSomeOfSeveralUnitsStaysAtStepThree) {
  TownWorld w([](engine::PreferencesStore& p) { p.SetInt("tutorialCount", 3); });
  w.gm->sites[1].finished = 3;
  w.Frames(1);
  w.gm->sites[1].finished = 1;
  w.Stock(1) = 2;
  w.Frames(5);
  EXPECT_EQ(w.db->tutorialCount, 3);
  w.gm->sites[1].finished = 0;
  w.Stock(1) = 3;
  w.Frames(1);
  EXPECT_EQ(w.db->tutorialCount, 4);
}

TEST(TutorialTest, ConditionsOfLaterStepsDoNotSkipAhead) {
  TownWorld w;
  // Everything later steps wait for is already true; still one step per frame.
  w.factory->SetActive(true);
  w.gm->sites[1].queued = 1;
  w.gm->sites[1].finished = 1;
  w.Frames(1);
  EXPECT_EQ(w.db->tutorialCount, 1);
  w.Frames(1);
  EXPECT_EQ(w.db->tutorialCount, 2);
  w.Frames(1);
  EXPECT_EQ(w.db->tutorialCount, 3);
  w.Frames(10);
  EXPECT_EQ(w.db->tutorialCount, 3);  // the finished unit still waits to be collected
}

TEST(TutorialTest, ClosingBonusIgnoresTheCapacityAndIsStoredAtOnce) {
  TownWorld w([](engine::PreferencesStore& p) {
    p.SetInt("tutorialCount", 11);
    p.SetInt("money", 30);
  });
  w.Frames(1);
  w.Stock(2) = 45;
  w.Frames(7);  // the save pass recomputes the fill
  ASSERT_EQ(w.db->all, 45);
  ASSERT_EQ(w.db->size, 50);
  w.Frames(20);
  EXPECT_EQ(w.db->play, 0);  // nothing advances without the button
  EXPECT_EQ(w.db->tutorialCount, 11);
  w.engine->events.QueueTap(w.engine->scene().Find("TutorialFinal"));
  w.Frames(1);
  EXPECT_EQ(w.db->play, 1);
  EXPECT_EQ(w.db->cash, 11);
  EXPECT_EQ(w.db->money, 130);
  EXPECT_EQ(w.Stock(1), 40);
  EXPECT_EQ(w.db->ItemText(), StockList({{1, 40}, {2, 45}}));
  EXPECT_FALSE(w.tutorial->tutorials[11]->activeSelf());
  w.Frames(10);  // runs once
  EXPECT_EQ(w.db->cash, 11);
  EXPECT_EQ(w.Stock(1), 40);
  EXPECT_EQ(w.db->all, 85);
}

TEST(TutorialTest, ARestartMidTutorialResumesTheStepOnAFreshWarehouse) {
  TownWorld first([](engine::PreferencesStore& p) { p.SetInt("tutorialCount", 7); });
  // The sell dialog is open over the warehouse, so step 7 holds.
  first.gm->warehouse->SetActive(true);
  first.gm->sell->SetActive(true);
  first.Frames(1);
  first.Stock(1) = 5;
  first.db->money = 21;  // from a sale
  first.db->size = 70;   // bought during the tutorial
  first.gm->ItemSave();
  first.Frames(2);
  ASSERT_EQ(first.db->tutorialCount, 7);
  EXPECT_EQ(Shown(first), Only(8));

  TownWorld second({}, &first.engine->prefs());
  EXPECT_EQ(second.db->tutorialCount, 7);
  EXPECT_EQ(second.Stock(1), 0);
  EXPECT_EQ(second.db->cash, 1);
  EXPECT_EQ(second.db->size, 50);
  EXPECT_EQ(second.db->money, 21);
  // The start closed the sell dialog and the warehouse: steps 7 and 8 are met, one
  // per frame.
  second.Frames(1);
  EXPECT_EQ(second.db->tutorialCount, 8);
  EXPECT_EQ(Shown(second), Only(9));
  second.Frames(1);
  EXPECT_EQ(second.db->tutorialCount, 9);
  EXPECT_EQ(Shown(second), Only(10));
}

TEST(TutorialTest, ARestartAtStepThreeWaitsForNewProduction) {
  TownWorld first([](engine::PreferencesStore& p) { p.SetInt("tutorialCount", 3); });
  first.gm->sites[1].finished = 1;
  first.gm->CountsSave();
  first.Frames(2);
  TownWorld second({}, &first.engine->prefs());
  second.Frames(5);
  // The reset emptied the site and the stock: no Wood, so no move yet.
  EXPECT_EQ(second.gm->sites[1].finished, 0);
  EXPECT_EQ(second.db->tutorialCount, 3);
  second.Stock(1) = 1;
  second.Frames(1);
  EXPECT_EQ(second.db->tutorialCount, 4);
}

TEST(TutorialTest, AfterTheFirstRunTheStockIsKeptAndNothingIsShown) {
  TownWorld first([](engine::PreferencesStore& p) { p.SetInt("tutorialCount", 12); });
  first.Frames(2);
  ASSERT_EQ(first.db->play, 1);
  first.Stock(3) = 4;
  first.gm->ItemSave();
  first.Frames(2);
  TownWorld second({}, &first.engine->prefs());
  second.Frames(5);
  EXPECT_EQ(second.Stock(1), 40);
  EXPECT_EQ(second.Stock(3), 4);
  EXPECT_EQ(second.db->cash, 11);
  EXPECT_EQ(Shown(second), std::string(12, '0'));
}

}  // namespace
