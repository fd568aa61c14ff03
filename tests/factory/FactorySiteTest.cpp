// The factory site's behaviour through the game's own scene: build offer and building,
// the job queue against the clock, the output lines, collection, the skip and the look.
#include <gtest/gtest.h>

#include <numeric>
#include <utility>
#include <vector>

#include "core/Database.h"
#include "core/GameManager.h"
#include "core/SaveLists.h"
#include "core/TimeManager.h"
#include "engine/Audio.h"
#include "engine/Widgets.h"
#include "factory/FactorySite.h"
#include "factory/SitePanel.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/SiteTexts.h"
#include "tests/support/SiteWorld.h"

using engine::GameObject;

namespace {

// Null covers both an object without an Image and an Image without a sprite, so callers cannot
// tell the two apart.
const engine::Sprite* SpriteOf(const GameObject& o) {
  auto* img = o.GetComponent<engine::Image>();
  return img ? img->sprite : nullptr;
}
std::string SpritePath(const GameObject& o) {
  const engine::Sprite* s = SpriteOf(o);
  return s ? s->path : "";
}
// A missing Text yields a marker, so a wrong path fails with a readable message instead of a
// crash.
std::string TextOf(const GameObject& o) {
  auto* t = o.GetComponent<engine::Text>();
  return t ? t->text.get() : "<no text>";
}
// The object must have a RectTransform; there is no null check here.
engine::Vec2 SizeOf(const GameObject& o) {
  return o.GetComponent<engine::RectTransform>()->size();
}

// Every test gets a fresh game in w. Stock hands out a reference into the live item array, so a
// test sets the stock by assigning to it.
struct SiteTest : ::testing::Test {
  SiteWorld w;
  int& Stock(int id) { return w.gm->item[id]; }
  // Takes the counter as a pointer to member, so one helper reads built, queued, working or
  // finished from a site's slot.
  int Slot(SiteProgress::Count field, FactorySite& s) { return s.Progress().*field; }
  // Asks for activeInHierarchy, so an object under a hidden parent counts as hidden even when its
  // own flag is on.
  bool Visible(std::string_view path) { return w.At(path).activeInHierarchy(); }
};

// ---- Build offer and building ----

struct CostCase {
  // Scene object of the site. It also becomes the test's name, so it may hold only letters, digits
  // and underscores.
  const char* site;
  const char* icon1;
  float size1;
  const char* icon2;  // nullptr: hidden
  float size2;
  // Null means hidden, as for icon2. It has no size field because the test expects 45 by 45
  // whenever it is shown.
  const char* icon3;
  const char* text1;
  const char* text2;
  const char* text3;
};

class CostLayout : public SiteTest, public ::testing::WithParamInterface<CostCase> {};

TEST_P(CostLayout, ShowsTheCostsByWhichMaterialsTheSiteNeeds) {
  const CostCase& c = GetParam();
  FactorySite& site = w.Site(c.site);
  // Locker is called directly instead of tapping the building, because Factory1_1 already stands
  // built and a tap would open its production panel, not the offer.
  site.Locker(0, site.unlock, site.factory);
  EXPECT_TRUE(Visible("unlock"));
  EXPECT_FALSE(Visible("factory"));
  EXPECT_EQ(SpritePath(w.At("unlock/0/3")), "ItemIcons/" + std::to_string(site.makeitem));
  EXPECT_TRUE(w.At("unlock/0/4").activeSelf());
  EXPECT_EQ(SpritePath(w.At("unlock/0/4")), c.icon1);
  EXPECT_EQ(SizeOf(w.At("unlock/0/4")), (engine::Vec2{c.size1, c.size1}));
  // The icons fill from the left: a site that needs one material has its coin icon in the second
  // place and the third one off, while a site with two materials pushes the coin to the third.
  EXPECT_EQ(w.At("unlock/0/5").activeSelf(), c.icon2 != nullptr);
  if (c.icon2) {
    EXPECT_EQ(SpritePath(w.At("unlock/0/5")), c.icon2);
    EXPECT_EQ(SizeOf(w.At("unlock/0/5")), (engine::Vec2{c.size2, c.size2}));
  }
  EXPECT_EQ(w.At("unlock/0/6").activeSelf(), c.icon3 != nullptr);
  if (c.icon3) {
    EXPECT_EQ(SpritePath(w.At("unlock/0/6")), c.icon3);
    EXPECT_EQ(SizeOf(w.At("unlock/0/6")), (engine::Vec2{45, 45}));
  }
  EXPECT_EQ(TextOf(w.At("unlock/0/7")), c.text1);
  EXPECT_EQ(TextOf(w.At("unlock/0/8")), c.text2);
  EXPECT_EQ(TextOf(w.At("unlock/0/9")), c.text3);
  EXPECT_EQ(w.Audio().oneShots, std::vector<std::string>{"Sfx/click"});
}

INSTANTIATE_TEST_SUITE_P(Sites, CostLayout,
                         ::testing::Values(
                             // Wood and Stone material, and coins.
                             CostCase{"Factory3_2", "ItemIcons/1", 65, "ItemIcons/2", 65, "Icon/coin", "50", "50",
                                      "50"},
                             // One material and coins.
                             CostCase{"Factory1_2", "ItemIcons/1", 65, "Icon/coin", 45, nullptr, "25", "25", ""},
                             CostCase{"Factory4_1", "ItemIcons/2", 65, "Icon/coin", 45, nullptr, "25", "25", ""},
                             // Coins only (the free first site, were it ever offered).
                             CostCase{"Factory1_1", "Icon/coin", 45, nullptr, 0, nullptr, "0", "", ""}),
                         [](const auto& info) { return std::string(info.param.site); });

// Pins the boundary of the cost check: 25 of each against a price of 25 is enough and leaves 0.
// Together with the RefusedBuild cases at 24, this fixes the comparison as "at least", not "more
// than".
TEST_F(SiteTest, ACostEqualToTheStockBuildsAndLeavesNothing) {
  FactorySite& site = w.Site("Factory3_1");
  Stock(1) = 25, Stock(2) = 25, w.db->money = 25;
  // The first tap opens the offer, as the site is not built yet; the second presses the offer's
  // build button.
  w.Tap("Factory3_1");
  w.Tap("unlock/0/10");
  EXPECT_EQ(Stock(1), 0);
  EXPECT_EQ(Stock(2), 0);
  EXPECT_EQ(w.db->money, 0);
  EXPECT_EQ(Slot(&SiteProgress::built, site), 1);
  EXPECT_FALSE(Visible("unlock"));
  // Twenty characters are ten flags with their commas, slots 0 to 9. The 1 in slot 1 is the first
  // wood site, which is built from the start; the 1 in slot 9 is the site just bought.
  EXPECT_EQ(w.db->Locks().substr(0, 20), "0,1,0,0,0,0,0,0,0,1,");
  EXPECT_EQ(w.Audio().oneShots, (std::vector<std::string>{"Sfx/click", "Sfx/build"}));
  EXPECT_FALSE(Visible("factory")) << "the panel opens with the next tap";
  // Within one pass the building stands built.
  w.Pass();
  GameObject& building = w.At("Factory3_1");
  EXPECT_EQ(building.localPosition->y, 747.0f);
  EXPECT_EQ(SpritePath(building), "Building/factory");
  EXPECT_TRUE(building.GetChild(0)->activeSelf());
  EXPECT_TRUE(building.GetChild(1)->activeSelf());
}

// Each case lacks exactly one unit of one resource and has the full 25 of the other two, so a
// check that skipped one resource would let that case build.
struct Shortage {
  const char* name;
  int wood, stone, money;
};

class RefusedBuild : public SiteTest, public ::testing::WithParamInterface<Shortage> {};

TEST_P(RefusedBuild, ChangesNothingAndSaysSo) {
  const Shortage& s = GetParam();
  FactorySite& site = w.Site("Factory3_1");
  Stock(1) = s.wood, Stock(2) = s.stone, w.db->money = s.money;
  // Taken before the attempt, so the later comparison shows that the stored item list did not
  // change either, not just the live stock.
  const std::string items = w.db->ItemText();
  site.Open();
  site.Make();
  EXPECT_TRUE(Visible("itemNotEnough"));
  EXPECT_TRUE(Visible("unlock")) << "the offer stays open";
  EXPECT_EQ(Stock(1), s.wood);
  EXPECT_EQ(Stock(2), s.stone);
  EXPECT_EQ(w.db->money, s.money);
  EXPECT_EQ(Slot(&SiteProgress::built, site), 0);
  EXPECT_EQ(w.db->ItemText(), items);
  w.Pass();
  // A full pass runs first because the look is refreshed there; checking at once would also
  // succeed for a building about to rise.
  EXPECT_EQ(w.At("Factory3_1").localPosition->y, FactorySite::kEmptyLotY);
}

INSTANTIATE_TEST_SUITE_P(Sites, RefusedBuild,
                         ::testing::Values(Shortage{"WoodShort", 24, 25, 25}, Shortage{"StoneShort", 25, 24, 25},
                                           Shortage{"CoinsShort", 25, 25, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteTest, OpeningAndClosingFollowTheBuiltFlag) {
  FactorySite& site = w.Site("Factory1_2");
  site.Open();
  EXPECT_TRUE(Visible("unlock"));
  EXPECT_FALSE(site.panelOpen);
  site.Close();
  EXPECT_FALSE(Visible("unlock"));
  EXPECT_EQ(w.Audio().oneShots, (std::vector<std::string>{"Sfx/click", "Sfx/click"}));
  site.Close();  // neither open: nothing
  EXPECT_EQ(w.Audio().oneShots.size(), 2u);

  // Marks the site built without paying, so the same tap that would have shown the offer now opens
  // production.
  w.gm->sites[site.dbNum].built = 1;
  w.Tap("Factory1_2");
  EXPECT_TRUE(Visible("factory"));
  EXPECT_FALSE(Visible("unlock"));
  EXPECT_TRUE(site.panelOpen);
  EXPECT_EQ(TextOf(w.At("factory/0/2")), "Wood Factory");
  w.Tap("factory/0/1");
  EXPECT_FALSE(Visible("factory"));
  EXPECT_FALSE(site.panelOpen);
  EXPECT_EQ(w.Audio().oneShots.size(), 2u) << "closing the production panel plays no effect";
}

// ---- Job queue and completion ----

TEST_F(SiteTest, SixJobsQueueTheSeventhIsIgnoredWithIngredientsInStock) {
  FactorySite& fire = w.Site("Factory3_1");
  w.gm->sites[fire.dbNum].built = 1;
  // Six jobs at two Wood each use 12 of the 20. The 8 left would pay for four more, so the seventh
  // tap can only be stopped by the queue limit, and it is dropped without a message, a sound or a
  // charge.
  Stock(1) = 20;
  fire.Open();
  for (int i = 0; i < 6; ++i) w.Tap("factory/0/7");
  EXPECT_EQ(Slot(&SiteProgress::queued, fire), 6);
  EXPECT_EQ(Stock(1), 8) << "two Wood per job";
  EXPECT_EQ(Slot(&SiteProgress::working, fire), 1);
  EXPECT_EQ(EndText(*w.gm, fire.dbNum), "2026,3,1,10,0,20") << "only the first job has an end";
  w.Tap("factory/0/7");
  EXPECT_EQ(Slot(&SiteProgress::queued, fire), 6);
  EXPECT_EQ(Stock(1), 8);
  EXPECT_FALSE(Visible("itemNotEnough"));
  int makes = 0;
  // Counts only the job sound, since the list may hold other effects as well.
  for (auto& s : w.Audio().oneShots) makes += s == "Sfx/make";
  EXPECT_EQ(makes, 6);
}

TEST_F(SiteTest, TheSeventhJobWithoutIngredientsShowsNotEnough) {
  FactorySite& fire = w.Site("Factory3_1");
  w.gm->sites[fire.dbNum].built = 1;
  // Exactly six jobs' worth of Wood. The seventh request meets a full queue and an empty stock at
  // once, and the shortage message must still appear, unlike in the test above, where a full queue
  // alone stays silent.
  Stock(1) = 12;
  for (int i = 0; i < 6; ++i) fire.StartJob(fire.need1Count, fire.need2Count, fire.need3Count);
  ASSERT_EQ(Stock(1), 0);
  fire.StartJob(fire.need1Count, fire.need2Count, fire.need3Count);
  EXPECT_TRUE(Visible("itemNotEnough"));
  EXPECT_EQ(Slot(&SiteProgress::queued, fire), 6);
}

TEST_F(SiteTest, ShortIngredientsRefuseTheSecondJob) {
  FactorySite& fire = w.Site("Factory3_1");
  // The first job takes 2 of 3; the remaining 1 is less than the 2 needed, so the second is
  // refused whole and nothing is taken.
  Stock(1) = 3;
  fire.StartJob(fire.need1Count, fire.need2Count, fire.need3Count);
  EXPECT_EQ(Stock(1), 1);
  EXPECT_FALSE(Visible("itemNotEnough"));
  fire.StartJob(fire.need1Count, fire.need2Count, fire.need3Count);
  EXPECT_TRUE(Visible("itemNotEnough"));
  EXPECT_EQ(Stock(1), 1);
  EXPECT_EQ(Slot(&SiteProgress::queued, fire), 1);
  EXPECT_EQ(w.db->ItemText().substr(0, 4), "0,1,") << "the stock list is stored after the job";
}

// Follows one 4-second job through its states. At 10:00:03 nothing has happened; at 10:00:04 the
// end equals the clock and that already counts as over. The pass that finishes the last job leaves
// working at 1, and only the following pass, finding the queue empty, clears it and stops the
// particles.
TEST_F(SiteTest, WoodJobEndsOnTimeAndTheTimerStopsAtTheNextPass) {
  FactorySite& wood = w.Site("Factory1_1");
  wood.StartJob(wood.need1Count, wood.need2Count, wood.need3Count);
  EXPECT_EQ(EndText(*w.gm, 1), "2026,3,1,10,0,4");
  EXPECT_EQ(Slot(&SiteProgress::working, wood), 1);
  w.Advance(3);
  w.Pass();
  EXPECT_EQ(Slot(&SiteProgress::finished, wood), 0);
  w.Advance(1);
  w.Pass();
  EXPECT_EQ(Slot(&SiteProgress::finished, wood), 1);
  EXPECT_EQ(Slot(&SiteProgress::queued, wood), 0);
  EXPECT_EQ(Slot(&SiteProgress::working, wood), 1) << "draining until the next check";
  EXPECT_TRUE(w.At("Factory1_1/2").GetComponent<engine::ParticleEmitter>()->emitting);
  w.Pass();
  EXPECT_EQ(Slot(&SiteProgress::working, wood), 0);
  EXPECT_FALSE(w.At("Factory1_1/2").GetComponent<engine::ParticleEmitter>()->emitting);
}

// What a commit at this moment would store: a site's queue count and its end must travel
// together, or a kill before the next save pass brings back a job that has already ended.
TEST_F(SiteTest, AQueueCountAndItsEndReachTheSaveTogether) {
  FactorySite& wood = w.Site("Factory1_1");
  auto stored = [&](const std::string& list, char sep) {
    std::vector<std::string> parts;
    std::string part;
    // The extra separator at the end flushes the last entry, which has none of its own in the
    // list.
    for (char c : list + sep) {
      if (c == sep)
        parts.push_back(std::exchange(part, {}));
      else
        part += c;
    }
    // The bounds check in at() turns a list too short for this slot into an exception instead of a
    // read past the end.
    return parts.at(static_cast<std::size_t>(wood.dbNum));
  };
  wood.StartJob(wood.need1Count, wood.need2Count, wood.need3Count);
  wood.StartJob(wood.need1Count, wood.need2Count, wood.need3Count);
  EXPECT_EQ(stored(w.db->Count(), ','), "2");
  EXPECT_EQ(stored(w.db->Times(), '/'), "2026,3,1,10,0,4") << "the first job's end, stored with its count";
  // The first job ends: the next one's end is chained and stored with the lower count.
  w.Advance(4);
  // Called directly, without a pass, so the stored texts can only come from Complete itself. The
  // second end is the first plus the job's length, 10:00:04 + 4 s = 10:00:08.
  wood.Complete();
  EXPECT_EQ(stored(w.db->Count(), ','), "1");
  EXPECT_EQ(stored(w.db->Times(), '/'), "2026,3,1,10,0,8");
}

// Many jobs ending in one pass: the stored lists are what the arrays say, read at once
// or saved by the next frame.
TEST_F(SiteTest, JobsEndingInOnePassAreAllInTheStoredLists) {
  const char* names[] = {"Factory1_1", "Factory1_2", "Factory2_1", "Factory3_1"};
  for (const char* name : names) {
    FactorySite& site = w.Site(name);
    w.gm->sites[site.dbNum].built = 1;
    w.gm->sites[site.dbNum].working = 1;
    w.gm->sites[site.dbNum].queued = 3;
    // An end one hour before the clock. Although the elapsed time would cover all three queued
    // jobs, one pass finishes only one unit for each site.
    site.Progress().end = {2026, 3, 1, 9, 0, 0};
  }
  w.Pass();
  for (const char* name : names) EXPECT_EQ(Slot(&SiteProgress::finished, w.Site(name)), 1) << name;
  // The expected texts are joined afresh from the slots, so a stored list that missed one of the
  // four updates would differ.
  const std::string counts = SaveLists::JoinInts(SiteProgress::Column(w.gm->sites, &SiteProgress::queued));
  const std::string fcounts = SaveLists::JoinInts(SiteProgress::Column(w.gm->sites, &SiteProgress::finished));
  const std::string times = SaveLists::JoinGroups(SiteProgress::RecordTexts(w.gm->sites, &SiteProgress::end));
  EXPECT_EQ(w.db->Count(), counts);
  EXPECT_EQ(w.db->Fcount(), fcounts);
  EXPECT_EQ(w.db->Times(), times);
  // Up to here the lists were read from the database object; after one frame they must also be in
  // the preferences store.
  w.Frames(1);
  EXPECT_EQ(w.Store().GetString("fcount", "?"), fcounts);
  EXPECT_EQ(w.Store().GetString("times", "?"), times);
}

TEST_F(SiteTest, HeldWithSixWaitingThenDrainsAfterACollect) {
  FactorySite& wood = w.Site("Factory1_1");
  w.gm->sites[1].finished = 5;
  // Zero ingredient counts start a job without needing any stock.
  wood.StartJob(0, 0, 0);
  wood.StartJob(0, 0, 0);
  w.Advance(4);
  w.Pass();
  // The first job brings the finished units from 5 to 6, which is the most the six output lines
  // can hold. The second job therefore has to wait, however late it gets.
  EXPECT_EQ(Slot(&SiteProgress::finished, wood), 6);
  EXPECT_EQ(Slot(&SiteProgress::queued, wood), 1);
  EXPECT_EQ(EndText(*w.gm, 1), "2026,3,1,10,0,8") << "chained to the previous end";
  // Held: the end follows now at every pass; no time remains.
  w.Advance(30);
  w.Pass();
  EXPECT_EQ(Slot(&SiteProgress::finished, wood), 6);
  // While held, the end is moved to the current time, 10:00:34, instead of staying at 10:00:08.
  // The job thus remains due and can complete as soon as there is room.
  EXPECT_EQ(EndText(*w.gm, 1), "2026,3,1,10,0,34");
  EXPECT_EQ(DateTime::RemainingSeconds(wood.remaining), 0);
  EXPECT_TRUE(w.At("Factory1_1/2").GetComponent<engine::ParticleEmitter>()->emitting);
  // One unit out: the held job moves at the next pass.
  wood.Open();
  w.Frames(6);
  w.Tap("factory/0/5/6");
  EXPECT_EQ(Slot(&SiteProgress::finished, wood), 5);
  w.Pass();
  EXPECT_EQ(Slot(&SiteProgress::finished, wood), 6);
  // The last job leaves the queue here, yet working is cleared only by the next pass, as with a
  // single job.
  EXPECT_EQ(Slot(&SiteProgress::queued, wood), 0);
  w.Pass();
  EXPECT_EQ(Slot(&SiteProgress::working, wood), 0);
}

TEST(SiteRestart, JobsThatEndedDuringAnAbsenceFinishOnePerPass) {
  // Six 20 s Fire jobs queued at 10:00:00, the game closed for an hour.
  engine::MemoryPreferences save = SiteWorld::PlayedSave();
  std::string counts, fcounts, works, times;
  // The saved lists hold 189 entries, slots 0 to 188. Only slot 9, the Fire site, gets jobs; the
  // others need zero entries to keep the positions right.
  for (int i = 0; i <= 188; ++i) {
    const char* sep = i ? "," : "";
    counts += sep + std::to_string(i == 9 ? 6 : 0);
    fcounts += sep + std::string("0");
    works += sep + std::to_string(i == 9 ? 1 : 0);
    times += (i ? "/" : "") + std::string(i == 9 ? "2026,3,1,10,0,20" : "0,0,0,0,0,0");
  }
  save.SetString("count", counts);
  save.SetString("fcount", fcounts);
  save.SetString("work", works);
  save.SetString("times", times);
  save.SetInt("maxId", 47);
  SiteWorld w(save, {2026, 3, 1, 11, 0, 0});
  FactorySite& fire = w.Site("Factory3_1");
  EXPECT_EQ(w.gm->sites[9].finished, 1) << "the start step's own pass";
  w.Frames(12);
  EXPECT_LT(w.gm->sites[9].finished, 6) << "one per pass, not all at once";
  w.Frames(24);  // 0.6 s in all
  EXPECT_EQ(w.gm->sites[9].finished, 6);
  EXPECT_EQ(w.gm->sites[9].queued, 0);
  // Each new end adds 20 s to the previous end, not to the clock: 10:00:20 plus five more jobs is
  // 10:02:00, although the game is opened at 11:00:00.
  EXPECT_EQ(EndText(*w.gm, 9), "2026,3,1,10,2,0") << "each end chained to the one before";
  EXPECT_EQ(fire.Progress().end, (DateTimeRecord{2026, 3, 1, 10, 2, 0}));
}

// ---- Output lines and collection ----

TEST_F(SiteTest, OutputLinesFillOneAFrameAndTheFlagsAreStored) {
  FactorySite& wood = w.Site("Factory1_1");
  w.gm->sites[1].finished = 3;
  wood.Open();
  // Opening the panel fills nothing by itself; the flags change only when frames run.
  EXPECT_EQ(OutputsText(*w.gm, 1), "0,0,0,0,0,0");
  std::vector<std::string> seen;
  // Three units need three frames. The fourth frame shows that filling stops once as many flags
  // are set as there are finished units.
  for (int f = 0; f < 4; ++f) {
    w.Frames(1);
    seen.push_back(OutputsText(*w.gm, 1));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1,0,0,0,0,0", "1,1,0,0,0,0", "1,1,1,0,0,0", "1,1,1,0,0,0"}));
  EXPECT_EQ(SpritePath(w.At("factory/0/5/8")), "ItemIcons/1");
  EXPECT_EQ(SpritePath(w.At("factory/0/5/9")), "Button/blue_panel");
  // Collecting from line 2 frees it; the next unit fills the lowest free line.
  w.Tap("factory/0/5/7");
  w.Frames(1);
  EXPECT_EQ(OutputsText(*w.gm, 1), "1,0,1,0,0,0");
  w.gm->sites[1].finished += 1;
  w.Frames(1);
  EXPECT_EQ(OutputsText(*w.gm, 1), "1,1,1,0,0,0");
  // The next frame's save stores them under "goods" (slot 0 is no site's).
  w.Frames(1);
  // Each entry is eleven characters and a slash, so 24 characters cover slots 0 and 1.
  EXPECT_EQ(w.Store().GetString("goods", "").substr(0, 24), "0,0,0,0,0,0/1,1,1,0,0,0/");
}

// The map marks a site whose finished units wait to be collected, with their number;
// the mark goes with the last one collected.
TEST_F(SiteTest, ABadgeOnTheMapCountsTheUnitsWaiting) {
  FactorySite& wood = w.Site("Factory1_1");
  engine::GameObject& badge = w.At("Factory1_1/Badge");
  w.Pass();
  EXPECT_FALSE(badge.activeSelf());
  w.gm->sites[1].finished = 2;
  w.Pass();
  ASSERT_TRUE(badge.activeSelf());
  EXPECT_EQ(badge.GetChild(0)->GetComponent<engine::Text>()->text, "2");
  wood.Open();
  w.Frames(2);
  w.Tap("factory/0/5/6");
  w.Pass();
  EXPECT_EQ(badge.GetChild(0)->GetComponent<engine::Text>()->text, "1");
  w.Tap("factory/0/5/7");
  w.Pass();
  EXPECT_FALSE(badge.activeSelf());
}

// Follows one unit through everything a collect touches: the stock rises, the finished count and
// the line's flag fall, the production total grows, and both stored lists are updated in the same
// step. The second line keeps its unit.
TEST_F(SiteTest, CollectMovesOneUnitIntoTheWarehouse) {
  FactorySite& wood = w.Site("Factory1_1");
  w.gm->sites[1].finished = 2;
  wood.Open();
  w.Frames(2);
  w.Tap("factory/0/5/6");
  EXPECT_EQ(Stock(1), 1);
  EXPECT_EQ(w.gm->sites[1].finished, 1);
  EXPECT_EQ(w.db->allProduction, 1);
  EXPECT_EQ(wood.Progress().outputs, (std::array<int, 6>{0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(w.db->ItemText().substr(0, 4), "0,1,");
  EXPECT_EQ(w.db->Fcount().substr(0, 4), "0,1,");
  EXPECT_EQ(w.Audio().oneShots.back(), "Sfx/collect");
  EXPECT_EQ(w.db->score, 0) << "only the closing site scores";
}

TEST_F(SiteTest, AFullWarehouseRefusesTheCollectAlsoOnAnEmptyLine) {
  FactorySite& wood = w.Site("Factory1_1");
  Stock(2) = 50;
  w.gm->sites[1].finished = 1;
  wood.Open();
  // The fill tested by a collect is a total taken during a pass, not a live sum, so without this
  // pass the 50 Stone set above would not count yet.
  w.Pass();  // the save task counts the fill
  ASSERT_EQ(w.db->all, 50);
  w.Tap("factory/0/5/6");
  EXPECT_TRUE(Visible("fullMessage"));
  EXPECT_EQ(Stock(1), 0);
  EXPECT_EQ(w.gm->sites[1].finished, 1);
  w.gm->fullMessage->SetActive(false);
  w.Tap("factory/0/5/9");
  EXPECT_TRUE(Visible("fullMessage"));
}

TEST_F(SiteTest, AnEmptyLineWithRoomDoesNothing) {
  FactorySite& wood = w.Site("Factory1_1");
  w.gm->sites[1].finished = 1;
  wood.Open();
  w.Frames(1);
  w.Tap("factory/0/5/7");
  EXPECT_EQ(Stock(1), 0);
  EXPECT_EQ(w.gm->sites[1].finished, 1);
  EXPECT_FALSE(Visible("fullMessage"));
}

TEST_F(SiteTest, TwoCollectsInOnePassBothTestTheSameFill) {
  FactorySite& wood = w.Site("Factory1_1");
  // Both taps compare against the 49 counted in the last pass, so both go through and the total
  // becomes 51. The next pass counts that, and the third tap is refused.
  Stock(2) = 49;
  w.gm->sites[1].finished = 3;
  wood.Open();
  w.Pass();
  w.Tap("factory/0/5/6");
  w.Tap("factory/0/5/7");
  EXPECT_EQ(Stock(1), 2);
  w.Pass();
  EXPECT_EQ(w.db->all, 51);
  w.Tap("factory/0/5/8");
  EXPECT_TRUE(Visible("fullMessage"));
  EXPECT_EQ(Stock(1), 2);
}

TEST(SiteRestart, StaleFlagsAboveTheFinishedCountAreLoweredAtStart) {
  // The flags reached the save, the collect that lowered fcount did not clear them yet.
  engine::MemoryPreferences save = SiteWorld::PlayedSave();
  std::string fcounts, goods;
  for (int i = 0; i <= 188; ++i) {
    fcounts += (i ? "," : "") + std::to_string(i == 1 ? 1 : 0);
    goods += (i ? "/" : "") + std::string(i == 1 ? "1,1,0,1,0,0" : "0,0,0,0,0,0");
  }
  save.SetString("fcount", fcounts);
  save.SetString("goods", goods);
  save.SetInt("maxId", 47);
  SiteWorld w(save);
  FactorySite& wood = w.Site("Factory1_1");
  EXPECT_EQ(wood.Progress().outputs, (std::array<int, 6>{1, 0, 0, 0, 0, 0})) << "highest flags lowered first";
  EXPECT_EQ(OutputsText(*w.gm, 1), "1,0,0,0,0,0");
  wood.Open();
  w.Frames(1);
  w.Tap("factory/0/5/6");
  // The second tap meets a line just emptied, so the stock stays at 1 and the finished count at 0.
  w.Tap("factory/0/5/6");
  EXPECT_EQ(w.gm->item[1], 1);
  EXPECT_EQ(w.gm->sites[1].finished, 0) << "never below zero";
}

TEST_F(SiteTest, CollectNeedsAFinishedUnitWhateverTheLineShows) {
  FactorySite& wood = w.Site("Factory1_1");
  wood.Open();
  wood.Progress().outputs = {1, 0, 0, 0, 0, 0};  // a flag without a unit behind it
  SitePanel(wood).finishLine(0, wood.lineF, wood.unlockImg);
  // The collect must rely on the finished count, not on the flag; otherwise this tap would create
  // an item from nothing and push the count to -1.
  w.Tap("factory/0/5/6");
  EXPECT_EQ(Stock(1), 0);
  EXPECT_EQ(w.gm->sites[1].finished, 0);
  EXPECT_EQ(w.db->allProduction, 0);
}

// ---- The panel's texts, the skip ----

TEST_F(SiteTest, PanelShowsTheRecipeTheBarTheTimeAndThePrice) {
  FactorySite& fire = w.Site("Factory3_1");
  w.gm->sites[fire.dbNum].built = 1;
  // Just enough for one job, which takes 2 Wood. The recipe has a single ingredient, so of the
  // four recipe icons checked below only the first and the last are shown.
  Stock(1) = 2;
  fire.Open();
  EXPECT_TRUE(w.At("factory/0/9").activeSelf());
  EXPECT_TRUE(w.At("factory/0/12").activeSelf());
  EXPECT_FALSE(w.At("factory/0/10").activeSelf());
  EXPECT_FALSE(w.At("factory/0/11").activeSelf());
  EXPECT_EQ(TextOf(w.At("factory/0/13")), "X2");
  EXPECT_EQ(TextOf(w.At("factory/0/14")), "");
  EXPECT_EQ(SpritePath(w.At("factory/0/9")), "ItemIcons/1");
  w.Tap("factory/0/7");
  w.Advance(5);
  w.Pass();
  w.Frames(1);  // the panel draws what the pass computed
  // 20 s less the 5 passed. The bar holds the remaining time and shrinks from 20 towards 0; the
  // small one on the building must show the same value.
  EXPECT_EQ(TextOf(w.At("factory/0/8")), "0<size=26>h</size> 0<size=26>m</size> 15<size=26>s</size>");
  EXPECT_EQ(TextOf(w.At("factory/0/16/0")), "Skip 1cash");
  auto* bar = w.At("factory/0/3").GetComponent<engine::Slider>();
  EXPECT_EQ(bar->maxValue(), 20.0f);
  EXPECT_EQ(bar->value(), 15.0f);
  EXPECT_EQ(w.At("Factory3_1/1").GetComponent<engine::Slider>()->value(), 15.0f);
  EXPECT_EQ(SpritePath(w.At("factory/0/4/6")), "ItemIcons/3");
  EXPECT_EQ(SpritePath(w.At("factory/0/4/7")), "Button/metalPanel");

  // Rebinding: another site's panel drops every listener of this one.
  fire.Close();
  FactorySite& wood = w.Site("Factory1_1");
  wood.Open();
  EXPECT_FALSE(w.At("factory/0/9").activeSelf());
  EXPECT_EQ(TextOf(w.At("factory/0/13")), "");
  // The panel is shared by all sites, so opening it must replace the listeners. If Fire's were
  // left in place, the count would be 2 and one tap would start a job at both sites.
  for (const char* p : {"factory", "factory/0/1", "factory/0/5/6", "factory/0/7", "factory/0/16"})
    EXPECT_EQ(w.At(p).GetComponent<engine::Button>()->listenerCount(), 1u) << p;
  w.Tap("factory/0/7");
  EXPECT_EQ(w.gm->sites[1].queued, 1);
  EXPECT_EQ(w.gm->sites[fire.dbNum].queued, 1);
}

TEST_F(SiteTest, AJobEndingAfterMidnightShowsItsTimeAndIsNotFree) {
  w.SetNow({2026, 12, 31, 23, 59, 30});
  FactorySite& wood = w.Site("Factory1_1");
  // From 23:59:30 to 00:01:00 is 90 s. Day, month and year all change in between, so a difference
  // of clock times alone would come out negative and the skip would look free.
  wood.Progress().end = {2027, 1, 1, 0, 1, 0};
  w.gm->sites[1].working = 1;
  w.gm->sites[1].queued = 1;
  wood.Open();
  w.Pass();
  w.Frames(1);
  EXPECT_EQ(TextOf(w.At("factory/0/8")), "0<size=26>h</size> 1<size=26>m</size> 30<size=26>s</size>");
  EXPECT_EQ(TextOf(w.At("factory/0/16/0")), "Skip 1cash");
  w.db->cash = 0;
  w.Tap("factory/0/16");
  EXPECT_EQ(w.gm->sites[1].queued, 1);
  EXPECT_EQ(TextOf(*w.gm->message->GetChild(0)->GetChild(0)), "You don't have enough Cash");
}

TEST_F(SiteTest, APaidSkipStoresTheNewEndWithThePaymentAndTheNextPassCompletes) {
  FactorySite& fire = w.Site("Factory3_1");
  w.gm->sites[fire.dbNum].built = 1;
  Stock(1) = 4;
  fire.Open();
  w.Tap("factory/0/7");
  w.Tap("factory/0/7");
  w.db->cash = 3;
  w.Pass();  // 20 s remain: the skip costs 1
  // No pass between the skip and the check of the store: only the skip's own save.
  fire.TimeSkip();
  EXPECT_EQ(w.db->cash, 2);
  // The default of -1 cannot be mistaken for a real balance, so a missing key fails the check.
  EXPECT_EQ(w.Store().GetInt("cash", -1), 2);
  EXPECT_EQ(EndText(*w.gm, fire.dbNum), "2026,3,1,10,0,0");
  const std::string times = w.Store().GetString("times", "");
  // The slashes on both sides make the match a whole entry of the list, not part of a longer one.
  EXPECT_NE(times.find("/2026,3,1,10,0,0/"), std::string::npos) << "the new end is stored with the payment";
  w.Pass();
  EXPECT_EQ(w.gm->sites[fire.dbNum].finished, 1);
  EXPECT_EQ(w.gm->sites[fire.dbNum].queued, 1);
  // The chain starts at the skipped end, 10:00:00 + 20 s, so the skip shortens only the job that
  // was paid for.
  EXPECT_EQ(EndText(*w.gm, fire.dbNum), "2026,3,1,10,0,20") << "the next job keeps its full time";
}

TEST_F(SiteTest, RefusedSkipsSayWhyAndChangeNothing) {
  FactorySite& wood = w.Site("Factory1_1");
  w.db->cash = 5;
  wood.TimeSkip();
  EXPECT_EQ(TextOf(*w.gm->message->GetChild(0)->GetChild(0)), "Not working");
  // Six units fill all the output lines, so a skipped job would have nowhere to go. The refusal
  // comes before the charge, and the cash is still 5 after both attempts.
  w.gm->sites[1].finished = 6;
  w.gm->sites[1].working = 1;
  wood.TimeSkip();
  EXPECT_EQ(TextOf(*w.gm->message->GetChild(0)->GetChild(0)), "Not enough space");
  EXPECT_EQ(w.db->cash, 5);
}

// ---- The look and the first site ----

TEST_F(SiteTest, TheLookFollowsTheBuiltFlag) {
  GameObject& locked = w.At("Factory2_1");
  EXPECT_EQ(locked.localPosition->y, 717.7f);
  EXPECT_EQ(SpritePath(locked), "Road/landscapeTiles_083");
  EXPECT_FALSE(locked.GetChild(0)->activeSelf());
  EXPECT_FALSE(locked.GetChild(1)->activeSelf());
  const float xBefore = locked.localPosition->x;
  // Two sites are raised because the built height differs by site: 747 for Factory2_1 and 728 for
  // Factory4_1. Only y may change; x stays where the scene put it.
  w.gm->sites[5].built = 1;
  w.gm->sites[13].built = 1;
  w.Pass();
  EXPECT_EQ(locked.localPosition->y, 747.0f);
  EXPECT_EQ(locked.localPosition->x, xBefore);
  EXPECT_EQ(w.At("Factory4_1").localPosition->y, 728.0f);
  EXPECT_EQ(SpritePath(locked), "Building/factory");
}

TEST_F(SiteTest, TheFirstWoodSiteStandsBuiltAtItsSceneHeight) {
  FactorySite& first = w.Site("Factory1_1");
  EXPECT_EQ(w.gm->sites[1].built, 1);
  // This site keeps its own height and a different building sprite, so it must not be given the
  // 747 of the other sites.
  EXPECT_EQ(first.tall, 741.5f);
  EXPECT_EQ(w.At("Factory1_1").localPosition->y, 741.5f);
  EXPECT_EQ(SpritePath(w.At("Factory1_1")), "Building/factoryTall");
}

TEST(SiteRestart, TheFirstWoodSiteIsBuiltAfterAFirstRunReset) {
  engine::MemoryPreferences save;  // play 0: every start resets the slots
  // The save claims slots 1 to 3 are built. The reset has to drop slot 2, while slot 1 ends up
  // built regardless, since its production must be available from the first run.
  save.SetString("locks", "0,1,1,1");
  SiteWorld w(save);
  EXPECT_EQ(w.gm->sites[1].built, 1);
  EXPECT_EQ(w.gm->sites[2].built, 0);
  w.Site("Factory1_1").Open();
  EXPECT_TRUE(w.At("factory").activeInHierarchy());
  EXPECT_FALSE(w.At("unlock").activeInHierarchy());
  w.Frames(1);
  w.Site("Factory1_1").Close();
  // The price is zero, so Make succeeds with no stock and rewrites the stored flags, which then
  // agree with the live slot.
  w.Site("Factory1_1").Make();  // costs nothing; the stored flag follows
  EXPECT_EQ(w.db->Locks().substr(0, 4), "0,1,");
}

// ---- Stored slot texts ----

// A site's stored end is six integers or nothing: a text that is not (a damaged save) is
// read as no end at all, with one warning, never as the part of it that looked like numbers.
struct SlotText {
  // The text is placed in one slot of the saved list, read is the end expected after loading, and
  // clean tells whether loading must stay without a warning.
  const char* text;
  DateTimeRecord read;
  bool clean;
};

// GoogleTest finds this by argument-dependent lookup and prints the text of a failing case instead
// of the raw bytes of the struct, so it has to stay in the same namespace as SlotText.
void PrintTo(const SlotText& t, std::ostream* os) {
  *os << '"' << t.text << '"';
}

class SlotTexts : public ::testing::TestWithParam<SlotText> {};

TEST_P(SlotTexts, AreReadAsSixIntegersOrAsNoEnd) {
  engine::MemoryPreferences save = SiteWorld::PlayedSave();
  save.SetInt("maxId", 47);
  std::string times;
  for (int i = 0; i <= 188; ++i) times += (i ? "/" : "") + std::string(i == 2 ? GetParam().text : "0,0,0,0,0,0");
  save.SetString("times", times);
  // Must exist before the world is built, because the lists are read, and the warning is logged,
  // while the game starts.
  CapturedLog log;
  SiteWorld w(save);
  EXPECT_EQ(w.Site("Factory1_2").Progress().end, GetParam().read);
  int warnings = 0;
  for (const std::string& line : log.Take())
    warnings += line.find("stored list 'times': 1 site entries were not six integers") != std::string::npos;
  EXPECT_EQ(warnings, GetParam().clean ? 0 : 1);
}

// Negative numbers are still integers and pass. Nine numbers are refused whole, not cut to six,
// and the last case mixes an empty field, a letter and a number too large for a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Texts, SlotTexts,
                         ::testing::Values(SlotText{"2026,3,1,10,0,0", {2026, 3, 1, 10, 0, 0}, true},
                                           SlotText{"1,1,0,0,0,0", {1, 1, 0, 0, 0, 0}, true},
                                           SlotText{"-5,0,0,0,0,0", {-5, 0, 0, 0, 0, 0}, true}, SlotText{"", {}, false},
                                           SlotText{"2026,3", {}, false}, SlotText{"1,2,3,4,5,6,7,8,9", {}, false},
                                           SlotText{"a,b,c,d,e,f", {}, false},
                                           SlotText{"1,,3,x,5,99999999999", {}, false}));

TEST(SiteRestart, AStoredEndAndFlagsAreRestored) {
  engine::MemoryPreferences save = SiteWorld::PlayedSave();
  std::string fcounts, goods, times;
  for (int i = 0; i <= 188; ++i) {
    fcounts += (i ? "," : "") + std::to_string(i == 2 ? 2 : 0);
    // Two flags against two finished units agree, so the lowering done at start must leave both
    // alone.
    goods += (i ? "/" : "") + std::string(i == 2 ? "1,1,0,0,0,0" : "0,0,0,0,0,0");
    times += (i ? "/" : "") + std::string(i == 2 ? "2026,3,1,10,0,0" : "0,0,0,0,0,0");
  }
  save.SetString("fcount", fcounts);
  save.SetString("goods", goods);
  save.SetString("times", times);
  save.SetInt("maxId", 47);
  SiteWorld w(save);
  FactorySite& site = w.Site("Factory1_2");
  EXPECT_EQ(site.Progress().end, (DateTimeRecord{2026, 3, 1, 10, 0, 0}));
  EXPECT_EQ(site.Progress().outputs, (std::array<int, 6>{1, 1, 0, 0, 0, 0}));
}

}  // namespace
