#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "scene/Art.h"
#include "scene/FactoryScene.h"
#include "scene/GameScene.h"
#include "tests/support/SiteWorld.h"
#include "town/DailyAward.h"
#include "town/LeaderboardPanel.h"
#include "town/Tutorial.h"
#ifdef FT_HAVE_FRONTEND
#include "frontend/HitTest.h"
#endif

namespace {

using engine::GameObject;

// The whole scene with the game's own art, on the town screen, nothing booted: what a
// player sees and taps is decided by the scene's layout and drawing order alone.
class SceneLookTest : public ::testing::Test {
 protected:
  SceneLookTest() {
    engine::Services services;
    services.prefs = std::make_unique<engine::MemoryPreferences>(SiteWorld::PlayedSave());
    engine = std::make_unique<engine::Engine>(std::move(services));
    engine::SetCanvasSize({1280, 720});
    RegisterArt(engine->resources);
    central = &BuildGameScene(*engine);
    BuildFactorySites(*engine, *central);
    engine->Boot();
    central->GetComponent<GameManager>()->StartClick();
    // On a played save the calendar opens itself at start; the player closes it.
    central->GetComponent<DailyAward>()->Closes();
  }
  GameObject& Find(const char* path) {
    GameObject* o = engine->scene().FindPath(path);
    if (!o) ADD_FAILURE() << path << " is missing";
    return *o;
  }
  static engine::Vec2 Centre(const GameObject& o) {
    const engine::Rect r = engine::WorldRect(o);
    return {(r.xMin + r.xMax) / 2, (r.yMin + r.yMax) / 2};
  }
  static bool Within(const GameObject* o, const GameObject& root) {
    for (; o; o = o->parent())
      if (o == &root) return true;
    return false;
  }
  static void Each(GameObject& o, const std::function<void(GameObject&)>& f) {
    f(o);
    for (auto& c : o.children()) Each(*c, f);
  }

  std::unique_ptr<engine::Engine> engine;
  GameObject* central = nullptr;
};

TEST_F(SceneLookTest, EveryCaptionedButtonWearsAButtonSprite) {
  int buttons = 0;
  Each(Find("MainCanvas"), [&](GameObject& o) {
    if (!o.GetComponent<engine::Button>() || !o.FindChild("Text")) return;
    ++buttons;
    const auto* img = o.GetComponent<engine::Image>();
    ASSERT_NE(img, nullptr) << o.name;
    ASSERT_NE(img->sprite, nullptr) << o.name << " is a flat box";
    EXPECT_GT(img->sprite->border, 0) << o.name << " does not stretch as a 9-slice";
  });
  EXPECT_GT(buttons, 30);
}

// Every site's sign names what it makes, not its slot; no badge shows on a fresh site.
TEST_F(SceneLookTest, SignsNameTheProduct) {
  EXPECT_EQ(Find("Factory1_1/Sign").GetComponent<engine::Text>()->text, "Wood");
  int sites = 0;
  Each(Find("FactorySites"), [&](GameObject& o) {
    GameObject* sign = o.FindChild("Sign");
    if (!sign || !o.FindChild("Badge")) return;
    ++sites;
    SCOPED_TRACE(o.name);
    const auto* text = sign->GetComponent<engine::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->text->empty());
    EXPECT_EQ(text->text->find('_'), std::string::npos) << "a slot label, not a product";
    EXPECT_FALSE(o.FindChild("Badge")->activeSelf()) << "nothing is waiting on a fresh site";
  });
  EXPECT_GT(sites, 16);
}

// Each guide leaves clear what its step talks about and points at it with an arrow.
TEST_F(SceneLookTest, AGuideCoversNothingItTalksAbout) {
  const char* targets[12] = {"Factory1_1",         "factory/0/7",   "factory/0/4/6", "factory/0/5/6",
                             "factory/0/1",        "WarehouseOpen", "InventoryGrid", "sellsText",
                             "warehouse/0/Closes", "Factory1_2",    "unlock/0/11",   nullptr};
  auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
    return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
  };
  auto& tutorial = *central->GetComponent<Tutorial>();
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i + 1);
    GameObject& guide = *tutorial.tutorials[static_cast<std::size_t>(i)];
    if (!targets[i]) continue;
    EXPECT_FALSE(overlap(engine::WorldRect(guide), engine::WorldRect(Find(targets[i])))) << targets[i];
    ASSERT_NE(guide.FindChild("Arrow"), nullptr);
    // The arrow sits on the guide's edge.
    const engine::Rect g = engine::WorldRect(guide), a = engine::WorldRect(*guide.FindChild("Arrow"));
    EXPECT_TRUE(a.xMin < g.xMin || a.yMax > g.yMax) << "the arrow is inside the guide";
  }
}

// What a pointer lands on is the window front end's hit test.
#ifdef FT_HAVE_FRONTEND
TEST_F(SceneLookTest, AGuideStandsAbovePanelsAndBelowMessages) {
  auto& tutorial = *central->GetComponent<Tutorial>();
  GameObject& guide = *tutorial.tutorials[1];
  guide.SetActive(true);
  // A guide is drawn over each panel it talks about...
  for (const char* panel : {"factory", "unlock", "warehouse", "sell", "quest", "dailyPanel", "laboratory",
                            "combinationPanel", "cashShop", "changeMessage", "notEnough", "buyMessage"}) {
    SCOPED_TRACE(panel);
    Find(panel).SetActive(true);
    EXPECT_TRUE(Within(frontend::TopMostUnder(engine->scene(), Centre(guide)), guide));
    Find(panel).SetActive(false);
  }
  // ...and under the messages and the network-loss panels, which cover the whole screen.
  for (const char* top : {"message", "itemNotEnough", "fullMessage", "networkPanel1", "networkPanel2"}) {
    SCOPED_TRACE(top);
    Find("factory").SetActive(true);
    Find(top).SetActive(true);
    EXPECT_TRUE(Within(frontend::TopMostUnder(engine->scene(), Centre(guide)), Find(top)));
    Find(top).SetActive(false);
  }
}

// The title screen covers the whole town: a guide showing behind it must not show through.
TEST_F(SceneLookTest, TheTitleScreenCoversTheGuides) {
  auto& tutorial = *central->GetComponent<Tutorial>();
  GameObject& guide = *tutorial.tutorials[0];
  guide.SetActive(true);
  Find("title").SetActive(true);
  EXPECT_TRUE(Within(frontend::TopMostUnder(engine->scene(), Centre(guide)), Find("title")));
  // The network-loss panels still stand above the title screen.
  Find("networkPanel1").SetActive(true);
  EXPECT_TRUE(Within(frontend::TopMostUnder(engine->scene(), Centre(guide)), Find("networkPanel1")));
}

// The panel opened last lies on top and takes the taps, whatever the child order says;
// the leaderboard shields the town like every dialog.
TEST_F(SceneLookTest, ThePanelOpenedLastIsOnTop) {
  auto& gm = *central->GetComponent<GameManager>();
  const engine::Vec2 middle{0, 0};
  auto top = [&](const char* panel) { return Within(frontend::TopMostUnder(engine->scene(), middle), Find(panel)); };
  for (const char* panel : {"warehouse", "setting", "sell", "fullMessage", "cashShop", "endMessage", "exit"})
    Find(panel).SetActive(false);

  const engine::Vec2 town = Centre(Find("WarehouseOpen"));
  ASSERT_EQ(frontend::HitTest(engine->scene(), town), &Find("WarehouseOpen"));
  // Without a clock a frame would lose the network; the panel's step alone opens it.
  engine->gameServices().ShowBoards();
  central->GetComponent<LeaderboardPanel>()->Update();
  ASSERT_TRUE(Find("leaderboard").activeSelf());
  EXPECT_TRUE(Within(frontend::TopMostUnder(engine->scene(), town), Find("leaderboard"))) << "the town takes taps";
  EXPECT_EQ(frontend::HitTest(engine->scene(), town), &Find("leaderboard")) << "its backdrop takes the tap";
  Find("leaderboard").SetActive(false);

  // From the production panel: the warehouse, then the shop come to the front.
  Find("factory").SetActive(true);
  EXPECT_TRUE(top("factory"));
  gm.WarehouseOpen();
  EXPECT_TRUE(top("warehouse"));
  gm.CashShopOpen();
  EXPECT_TRUE(top("cashShop"));
  gm.Closes();  // the rules' own order: the warehouse closes first
  EXPECT_FALSE(Find("warehouse").activeSelf());
  EXPECT_TRUE(top("cashShop"));
  Find("cashShop").SetActive(false);
  EXPECT_TRUE(top("factory"));

  // The full-warehouse message over the production panel, then its expansion dialog.
  Find("fullMessage").SetActive(true);
  EXPECT_TRUE(top("fullMessage"));
  gm.ExpendShop();
  EXPECT_TRUE(top("warehouseShop"));
  gm.ExpandMoneyReal();
  EXPECT_TRUE(top("warehouseExpandMoney"));
}

TEST_F(SceneLookTest, AnEmptyLotIsItsOwnPictureAndTakesTheTap) {
  const engine::Sprite* empty = engine->resources.LoadSprite(kArtRoadTile);
  const engine::Sprite* street = engine->resources.LoadSprite(kArtStreet);
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(street, nullptr);
  EXPECT_NE(empty->rgba, street->rgba) << "an empty lot looks like the street";
  GameObject& road = Find("TownMap/Street");
  // The street's tiles lie in chunks that are drawn only while on screen.
  ASSERT_GT(road.childCount(), 0u);
  ASSERT_GT(road.GetChild(0)->childCount(), 0u);
  EXPECT_EQ(road.GetChild(0)->GetChild(0)->GetComponent<engine::Image>()->sprite, street);
  // The lots in the street's row, unbuilt in this save: each wears the empty-lot sprite,
  // and a tap on it reaches its site, not the street or the town map behind.
  // (The products stand in groups along the street; the first screen shows the first
  // three and a half.)
  for (const char* name : {"Factory1_2", "Factory1_3", "Factory1_4", "Factory2_1", "Factory4_2"}) {
    SCOPED_TRACE(name);
    GameObject& site = Find(name);
    EXPECT_EQ(site.GetComponent<engine::Image>()->sprite, empty);
    const engine::Vec2 at = Centre(site);
    EXPECT_TRUE(engine::Rect({-640, -360, 640, 360}).Contains(at)) << "off the screen";
    EXPECT_EQ(frontend::HitTest(engine->scene(), at), &site);
  }
}

#endif  // FT_HAVE_FRONTEND

}  // namespace
