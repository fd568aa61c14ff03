#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/PanelParts.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "factory/FactorySite.h"
#include "scene/FactoryScene.h"
#include "scene/GameScene.h"
#include "tests/support/CapturedLog.h"

namespace {

using engine::GameObject;

int Count(const std::vector<std::string>& lines, const std::string& part) {
  return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; }));
}

// A message dialog's box with the given children.
struct Holder {
  engine::Engine e;
  GameObject& box = e.scene().CreateObject("Box");
  GameObject& Add(const std::string& name) {
    GameObject& o = e.scene().CreateObject(name, &box);
    o.AddComponent<engine::Text>();
    return o;
  }
};

TEST(PanelPartsTest, ResolvesByIndexAndNameAndLogsWhatIsMissingOrMoved) {
  struct Case {
    std::vector<std::string> children;
    bool all;
    bool text, ok;
    const char* log;  // a piece of the one line logged, or ""
  };
  const Case cases[] = {
      {{"MessageText", "Closes"}, true, true, true, ""},
      {{"MessageText", "Closes", "Extra"}, true, true, true, ""},
      {{"MessageText"}, false, true, false, "has no part 'Closes' (child 1)"},
      {{"Closes", "MessageText"}, false, false, false, "child 0 is 'Closes', not the part 'MessageText'"},
  };
  for (const Case& c : cases) {
    CapturedLog log;
    Holder h;
    for (const auto& name : c.children) h.Add(name);
    PanelParts<MessagePart> parts;
    EXPECT_EQ(parts.Resolve(&h.box, "Tester"), c.all) << c.children.size();
    EXPECT_EQ(parts[MessagePart::Text] != nullptr, c.text);
    EXPECT_EQ(parts[MessagePart::Ok] != nullptr, c.ok);
    const auto lines = engine::Log::TakeCaptured();
    if (*c.log) {
      EXPECT_EQ(Count(lines, c.log), 1) << c.log;
      EXPECT_EQ(Count(lines, "Tester: message panel 'Box'"), int(lines.size())) << "who asks and which panel";
    } else {
      EXPECT_TRUE(lines.empty()) << lines.front();
    }
  }
  CapturedLog log;
  PanelParts<MessagePart> none;
  EXPECT_FALSE(none.Resolve(nullptr, "Tester"));
  EXPECT_EQ(Count(engine::Log::TakeCaptured(), "Tester: no message panel in the scene"), 1);
}

TEST(PanelPartsTest, ShowMessagePanelWritesTheTextAndShowsThePanel) {
  Holder h;
  GameObject& text = h.Add("MessageText");
  h.Add("Closes");
  h.box.SetActive(false);
  PanelParts<MessagePart> parts;
  ASSERT_TRUE(parts.Resolve(&h.box, "Tester"));
  ShowMessagePanel(&h.box, parts, "Not working");
  EXPECT_EQ(text.GetComponent<engine::Text>()->text, "Not working");
  EXPECT_TRUE(h.box.activeSelf());
  // Without its text part the panel still shows; without a panel nothing happens.
  CapturedLog log;
  PanelParts<MessagePart> broken;
  h.box.SetActive(false);
  ShowMessagePanel(&h.box, broken, "lost");
  EXPECT_TRUE(h.box.activeSelf());
  EXPECT_EQ(text.GetComponent<engine::Text>()->text, "Not working");
  ShowMessagePanel(nullptr, parts, "nothing");
}

// The game's scene as the session builds it, before it starts.
struct GameWorld {
  engine::Engine e;
  GameObject* central = nullptr;
  GameWorld() {
    central = &BuildGameScene(e);
    BuildFactorySites(e, *central);
  }
  GameObject& Box(const char* panel) { return *e.scene().Find(panel)->GetChild(0); }
};

TEST(PanelPartsTest, TheScenesPanelsHoldEveryPartWhereItsEnumSays) {
  CapturedLog log;
  GameWorld w;
  EXPECT_TRUE(PanelParts<ProductionPart>().Resolve(&w.Box("factory"), "test"));
  EXPECT_TRUE(PanelParts<OfferPart>().Resolve(&w.Box("unlock"), "test"));
  EXPECT_TRUE(PanelParts<ShopPart>().Resolve(&w.Box("warehouseShop"), "test"));
  for (const char* message : {"message", "itemNotEnough"})
    EXPECT_TRUE(PanelParts<MessagePart>().Resolve(&w.Box(message), "test")) << message;
  for (const char* site : {"Factory1_1", "Factory4_4"})
    EXPECT_TRUE(PanelParts<BuildingPart>().Resolve(w.e.scene().Find(site), "test")) << site;
  // The headless paths name the same objects.
  EXPECT_EQ(w.e.scene().FindPath("factory/0/7")->name, "Item");
  EXPECT_EQ(w.e.scene().FindPath("factory/0/16/0")->name, "cashText_2");
  EXPECT_EQ(w.e.scene().FindPath("factory/0/5/6")->name, "Line1F");
  w.e.Boot();
  EXPECT_EQ(Count(engine::Log::TakeCaptured(), "left out"), 0);
}

// A label moved in the production panel is logged at start and written nowhere: the parts
// after it are not taken for the ones the sites expect there.
TEST(PanelPartsTest, AMovedPartIsLoggedAtStartAndLeftAlone) {
  CapturedLog log;
  GameWorld w;
  GameObject& box = w.Box("factory");
  GameObject* timetext = box.GetChild(std::size_t(ProductionPart::TimeText));
  timetext->SetParent(&box);  // now the last child
  w.e.Boot();
  const auto lines = engine::Log::TakeCaptured();
  EXPECT_GE(Count(lines, "Factory1_1: production panel 'Box': child 8 is 'nItemImg1', not the part 'timetext'"), 1);
  EXPECT_GE(Count(lines, "child 16 is 'timetext', not the part 'TimeSkip'"), 1);

  auto* site = static_cast<FactorySite*>(w.central->GetComponentByName("Factory1_1"));
  ASSERT_NE(site, nullptr);
  std::vector<bool> shown;
  for (std::size_t i = 8; i < box.childCount(); ++i) shown.push_back(box.GetChild(i)->activeSelf());
  site->Invoke("Open");
  w.e.Frame(1.0 / 60);
  EXPECT_TRUE(w.e.scene().Find("factory")->activeSelf()) << "the panel still opens";
  EXPECT_EQ(box.FindChild("FactoryTitle")->GetComponent<engine::Text>()->text, "Wood Factory")
      << "the parts before the moved one are filled in";
  // Wood needs nothing: the site hides its need icons and counts, but only those it
  // resolved; the objects that slid into their places keep their look.
  for (std::size_t i = 8; i < box.childCount(); ++i)
    EXPECT_EQ(box.GetChild(i)->activeSelf(), shown[i - 8]) << box.GetChild(i)->name;
  EXPECT_EQ(timetext->GetComponent<engine::Text>()->text, "") << "the moved label is not written";
}

}  // namespace
