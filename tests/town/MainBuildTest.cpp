// The six town buildings drawn from the town level, on a small scene of their own.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/Database.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "town/MainBuild.h"
#include "town/TownLevelButton.h"

namespace {

using engine::GameObject;

constexpr float kTall = 741.5f;
const std::array<float, 6> kX = {-300, -180, -60, 60, 180, 300};

// The central object with the save store, the town map's six buildings as the scene
// sets them (the first in the built look at the built height, the fifth in the other
// built look a little higher, the rest in looks of their own), and the level button.
struct TownLevel {
  engine::Engine e;
  GameObject* central = nullptr;
  Database* db = nullptr;
  MainBuild* mb = nullptr;
  TownLevelButton* button = nullptr;
  std::array<GameObject*, 6> b{};
  const engine::Sprite* road = e.resources.AddSprite({"Road/landscapeTiles_083", 1, 1, {1u}});
  const engine::Sprite* house = e.resources.AddSprite({"house", 1, 1, {2u}});
  const engine::Sprite* hall = e.resources.AddSprite({"hall", 1, 1, {3u}});
  const engine::Sprite* own = e.resources.AddSprite({"own", 1, 1, {4u}});

  explicit TownLevel(int level) {
    central = &e.scene().CreateObject("GameManager");
    db = &central->AddComponent<Database>();
    db->build = level;
    mb = &central->AddComponent<MainBuild>();
    mb->db = db;
    button = &central->AddComponent<TownLevelButton>();
    button->db = db;
    GameObject** slots[] = {&mb->build1, &mb->build2, &mb->build3, &mb->build4, &mb->build5, &mb->build6};
    for (int n = 0; n < 6; ++n) {
      GameObject& o = e.scene().CreateObject("build" + std::to_string(n + 1));
      o.AddComponent<engine::Image>().sprite = n == 0 ? house : n == 4 ? hall : own;
      o.localPosition = {kX[static_cast<std::size_t>(n)], n == 4 ? kTall + 30 : kTall + 5 * float(n), 2};
      for (int k = 0; k < (n < 4 ? 4 : 2); ++k) e.scene().CreateObject("part", &o);
      *slots[n] = &o;
      b[static_cast<std::size_t>(n)] = &o;
    }
    mb->laboratory = &e.scene().CreateObject("laboratory");
    mb->laboratory->SetActive(false);
    e.Boot();
    e.Frame(1.0 / 60);
  }

  // One word per building: "#" placed in its built look or "." an empty lot (anything
  // else is "?"), then the indexes of its shown children.
  std::string Look() const {
    std::string out;
    for (int n = 0; n < 6; ++n) {
      const GameObject& o = *b[static_cast<std::size_t>(n)];
      const engine::Sprite* s = o.GetComponent<engine::Image>()->sprite;
      const bool xKept = o.localPosition->x == kX[static_cast<std::size_t>(n)] && o.localPosition->z == 0;
      const bool placed = xKept && o.localPosition->y == kTall && s == (n < 4 ? house : hall);
      const bool empty = xKept && o.localPosition->y == MainBuild::kEmptyLotY && s == road;
      out += n ? " " : "";
      out += placed ? "#" : empty ? "." : "?";
      for (std::size_t k = 0; k < o.childCount(); ++k)
        if (o.GetChild(k)->activeSelf()) out += std::to_string(k);
    }
    return out;
  }
};

TEST(MainBuildTest, EachLevelAddsItsStepToTheLook) {
  struct Case {
    int level;
    const char* look;
  };
  const Case cases[] = {
      {0, ". . . . . ."},
      {-3, ". . . . . ."},
      {1, "# . . . . ."},
      {2, "# # . . . ."},
      {3, "# # . # . ."},  // the fourth building before the third
      {4, "# # # # . ."},
      {5, "#0 # # # . ."},
      {6, "#0 #0 # # . ."},
      {7, "#0 #0 # #0 . ."},
      {8, "#0 #0 #0 #0 . ."},
      {9, "#0 #0 #0 #0 # ."},  // at the first one's height, in the fifth one's look
      {10, "#0 #0 #0 #0 # #"},
      {13, "#01 #01 #0 #01 # #"},
      {16, "#01 #01 #01 #01 #0 #0"},
      {20, "#012 #012 #012 #012 #0 #0"},
      {22, "#012 #012 #012 #012 #01 #01"},
      {25, "#0123 #0123 #012 #0123 #01 #01"},
      {26, "#0123 #0123 #0123 #0123 #01 #01"},
      {27, ". . . . . ."},  // a start above the table shows empty lots
      {1000, ". . . . . ."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    TownLevel t(c.level);
    EXPECT_EQ(t.Look(), c.look);
  }
}

TEST(MainBuildTest, TheButtonRaisesTheLevelAndTheNextFrameShowsIt) {
  TownLevel t(12);
  EXPECT_EQ(t.Look(), "#01 #01 #0 #0 # #");
  t.button->onClick();
  EXPECT_EQ(t.db->build, 13);
  EXPECT_EQ(t.Look(), "#01 #01 #0 #0 # #") << "the press itself redraws nothing";
  t.e.Frame(1.0 / 60);
  EXPECT_EQ(t.Look(), "#01 #01 #0 #01 # #");

  // Past the table the look of level 26 stays for the rest of the run.
  t.db->build = 26;
  t.e.Frame(1.0 / 60);
  const std::string full = t.Look();
  t.button->onClick();
  t.e.Frame(1.0 / 60);
  EXPECT_EQ(t.db->build, 27);
  EXPECT_EQ(t.Look(), full);
}

TEST(MainBuildTest, TheLevelStopsAtTheTopOfTheIntRange) {
  TownLevel t(0);
  t.db->build = 2147483646;
  t.button->onClick();
  t.button->onClick();
  EXPECT_EQ(t.db->build, 2147483647);
  t.e.Frame(1.0 / 60);
  EXPECT_EQ(t.Look(), ". . . . . .");
}

TEST(MainBuildTest, OpenAndCloseShowAndHideTheLaboratory) {
  TownLevel t(0);
  for (int i = 0; i < 2; ++i) {
    t.mb->Open();
    EXPECT_TRUE(t.mb->laboratory->activeSelf());
  }
  for (int i = 0; i < 2; ++i) {
    t.mb->Close();
    EXPECT_FALSE(t.mb->laboratory->activeSelf());
  }
}

}  // namespace
