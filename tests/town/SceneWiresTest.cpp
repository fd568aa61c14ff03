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

// A fault text the check must produce, paired with the action that provokes it in a built scene.
struct UnsetCase {
  const char* fault;
  std::function<void(engine::Scene&)> unset;
};

// T appears only in the return type, so callers must name the component type themselves. A missing
// object or component is reported under the object's name.
template <class T>
T& On(engine::Scene& scene, const char* object) {
  engine::GameObject* o = scene.Find(object);
  EXPECT_NE(o, nullptr) << object;
  T* c = o ? o->GetComponent<T>() : nullptr;
  EXPECT_NE(c, nullptr) << object;
  return *c;
}

// Unsets the wire `field` of the T on `object`.
template <class T, class Field>
std::function<void(engine::Scene&)> Unset(const char* object, Field T::*field) {
  // Nothing is looked up until the returned function is given a scene, so the table can be built
  // before any game runs. The lambda keeps only the pointer to the object's name, which therefore
  // has to outlive it, as a string literal does.
  return [object, field](engine::Scene& s) { On<T>(s, object).*field = nullptr; };
}

// Unsets element `index` of the wire array `field` of the T on `object`.
template <class T, class Array>
std::function<void(engine::Scene&)> Unset(const char* object, Array T::*field, std::size_t index) {
  // The brackets around the member access are needed because indexing binds tighter than `.*`. The
  // index counts from zero, as in the fault text: 11 clears the twelfth tutorial.
  return [object, field, index](engine::Scene& s) { (On<T>(s, object).*field)[index] = nullptr; };
}

}  // namespace

TEST(SceneWires, OneWireUnsetInTheWholeSceneIsNamedWithItsObjectAndField) {
  // A fault reads as object, component, field, with an index for array elements. The component's
  // name in it need not be its C++ type: TownLevelButton is reported as `test`.
  const UnsetCase cases[] = {
      {"'GameManager' has Sells.coin not wired", Unset("GameManager", &Sells::coin)},
      {"'GameManager' has Sells.gm not wired", Unset("GameManager", &Sells::gm)},
      {"'GameManager' has Quest.texts1[4] not wired", Unset("GameManager", &Quest::texts1, 4)},
      {"'GameManager' has Tutorial.tutorials[11] not wired", Unset("GameManager", &Tutorial::tutorials, 11)},
      {"'GameManager' has MainBuild.laboratory not wired", Unset("GameManager", &MainBuild::laboratory)},
      {"'GameManager' has LeaderboardPanel.boardTexts[2] not wired",
       Unset("GameManager", &LeaderboardPanel::boardTexts, 2)},
      {"'GameManager' has test.db not wired", Unset("GameManager", &TownLevelButton::db)},
      {"'GameManager' has TimeManager.message not wired", Unset("GameManager", &TimeManager::message)},
      {"'GameManager' has CVersionCheckMgr._textVersion2 not wired",
       Unset("GameManager", &CVersionCheckMgr::_textVersion2)},
      {"'BgmManager' has BGMSoundManager.factory5 not wired", Unset("BgmManager", &BGMSoundManager::factory5)},
      {"'SfxManager' has SFXSoundManager.soundOff not wired", Unset("SfxManager", &SFXSoundManager::soundOff)},
      {"'SFXMute' has MuteSwitch.flag not wired", Unset("SFXMute", &MuteSwitch::flag)},
      {"'menu' has AdSizeSetting.rectTransform not wired", Unset("menu", &AdSizeSetting::rectTransform)},
      {"'ZoomIn' has ZoomIn.gameManager not wired", Unset("ZoomIn", &ZoomIn::gameManager)},
      {"'PlusButton' has PlusButton.gameManager not wired", Unset("PlusButton", &PlusButton::gameManager)},
  };
  for (const UnsetCase& c : cases) {
    SCOPED_TRACE(c.fault);
    // Each case builds the whole game again, so a wire cleared by one case cannot show up as a
    // fault in the next.
    GameRun run;
    engine::Scene& scene = run.engine().scene();
    // The scene must start without faults, or the count of one below would not prove that the
    // cleared wire caused it. The message reads the first fault only when the assertion fails, so
    // an empty list is never read.
    ASSERT_TRUE(scene.faults().empty()) << scene.faults().front();
    c.unset(scene);
    EXPECT_EQ(scene.CheckWires(), 1u);
    // The returned count and the recorded list must agree. This one is asserted because the next
    // line reads the first entry.
    ASSERT_EQ(scene.faults().size(), 1u);
    EXPECT_EQ(scene.faults().front(), c.fault);
  }
}
