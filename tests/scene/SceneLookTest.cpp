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

// What a pointer lands on is the window front end's hit test.
#ifdef FT_HAVE_FRONTEND
TEST_F(SceneLookTest, AGuideStandsAbovePanelsAndBelowMessages) {
  auto& tutorial = *central->GetComponent<Tutorial>();
  GameObject& guide = *tutorial.tutorials[1];
  guide.SetActive(true);
  // A guide is drawn over each panel it talks about...
  for (const char* panel : {"factory", "unlock", "warehouse", "sell"}) {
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
