// The wire check on the game's own components: in the whole built scene, one wire the
// builder sets is unset again and the check names exactly that one.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/TimeManager.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"
#include "services/AdSizeSetting.h"
#include "services/BGMSoundManager.h"
#include "services/CVersionCheckMgr.h"
#include "services/MuteSwitch.h"
#include "services/SFXSoundManager.h"
#include "services/ZoomIn.h"
#include "tests/support/GameRun.h"
#include "town/LeaderboardPanel.h"
#include "town/MainBuild.h"
#include "town/PlusButton.h"
#include "town/Quest.h"
#include "town/Sells.h"
#include "town/TownLevelButton.h"
#include "town/Tutorial.h"

namespace {

struct UnsetCase {
  const char* fault;
  std::function<void(engine::Scene&)> unset;
};

template <class T>
T& On(engine::Scene& scene, const char* object) {
  engine::GameObject* o = scene.Find(object);
  EXPECT_NE(o, nullptr) << object;
  T* c = o ? o->GetComponent<T>() : nullptr;
  EXPECT_NE(c, nullptr) << object;
  return *c;
}

}  // namespace

TEST(SceneWires, OneWireUnsetInTheWholeSceneIsNamedWithItsObjectAndField) {
  const UnsetCase cases[] = {
      {"'GameManager' has Sells.coin not wired", [](engine::Scene& s) { On<Sells>(s, "GameManager").coin = nullptr; }},
      {"'GameManager' has Quest.texts1[4] not wired",
       [](engine::Scene& s) { On<Quest>(s, "GameManager").texts1[4] = nullptr; }},
      {"'GameManager' has Tutorial.tutorials[11] not wired",
       [](engine::Scene& s) { On<Tutorial>(s, "GameManager").tutorials[11] = nullptr; }},
      {"'GameManager' has MainBuild.laboratory not wired",
       [](engine::Scene& s) { On<MainBuild>(s, "GameManager").laboratory = nullptr; }},
      {"'GameManager' has LeaderboardPanel.boardTexts[2] not wired",
       [](engine::Scene& s) { On<LeaderboardPanel>(s, "GameManager").boardTexts[2] = nullptr; }},
      {"'GameManager' has test.db not wired",
       [](engine::Scene& s) { On<TownLevelButton>(s, "GameManager").db = nullptr; }},
      {"'GameManager' has TimeManager.message not wired",
       [](engine::Scene& s) { On<TimeManager>(s, "GameManager").message = nullptr; }},
      {"'GameManager' has CVersionCheckMgr._textVersion2 not wired",
       [](engine::Scene& s) { On<CVersionCheckMgr>(s, "GameManager")._textVersion2 = nullptr; }},
      {"'BgmManager' has BGMSoundManager.factory5 not wired",
       [](engine::Scene& s) { On<BGMSoundManager>(s, "BgmManager").factory5 = nullptr; }},
      {"'SfxManager' has SFXSoundManager.soundOff not wired",
       [](engine::Scene& s) { On<SFXSoundManager>(s, "SfxManager").soundOff = nullptr; }},
      {"'SFXMute' has MuteSwitch.flag not wired",
       [](engine::Scene& s) { On<MuteSwitch>(s, "SFXMute").flag = nullptr; }},
      {"'menu' has AdSizeSetting.rectTransform not wired",
       [](engine::Scene& s) { On<AdSizeSetting>(s, "menu").rectTransform = nullptr; }},
      {"'ZoomIn' has ZoomIn.gameManager not wired",
       [](engine::Scene& s) { On<ZoomIn>(s, "ZoomIn").gameManager = nullptr; }},
      {"'PlusButton' has PlusButton.gameManager not wired",
       [](engine::Scene& s) { On<PlusButton>(s, "PlusButton").gameManager = nullptr; }},
  };
  for (const UnsetCase& c : cases) {
    SCOPED_TRACE(c.fault);
    GameRun run;
    engine::Scene& scene = run.engine().scene();
    ASSERT_TRUE(scene.faults().empty()) << scene.faults().front();
    c.unset(scene);
    EXPECT_EQ(scene.CheckWires(), 1u);
    ASSERT_EQ(scene.faults().size(), 1u);
    EXPECT_EQ(scene.faults().front(), c.fault);
  }
}
