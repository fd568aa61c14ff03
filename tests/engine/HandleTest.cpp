#include <gtest/gtest.h>

#include <type_traits>

#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "engine/Wires.h"
#include "tests/support/CapturedLog.h"

using namespace engine;

namespace {

// A bound operation that records what it was called with.
class Target : public ComponentOf<Target> {
 public:
  static constexpr const char* kType = "Target";
  Target() {
    Bind("Hit", &Target::Hit);
    Bind("Take", &Target::Take);
  }
  void Hit() { ++hits; }
  void Take(GameObject* o) { taken.push_back(o ? o->name : "null"); }
  int hits = 0;
  std::vector<std::string> taken;
};

struct HandleFixture : ::testing::Test {
  Engine engine;
  Scene& scene = engine.scene();
  void Frame() { engine.Frame(1.0 / 60); }
  GameObject& ButtonObject(const std::string& name) {
    GameObject& o = scene.CreateObject(name);
    o.AddComponent<Button>();
    return o;
  }
};

}  // namespace

// A handle is made from a pointer and read back as one only by name.
static_assert(!std::is_convertible_v<GameObject*, ObjectHandle>);
static_assert(!std::is_convertible_v<ObjectHandle, GameObject*>);
static_assert(!std::is_convertible_v<Handle<Text>, Text*>);

TEST_F(HandleFixture, ResolvesUntilFreedAndNeverToTheObjectThatReusesTheSlot) {
  GameObject& a = scene.CreateObject("a");
  Text& label = a.AddComponent<Text>();
  ObjectHandle h(&a);
  Handle<Text> text(&label);
  ObjectId old = a.id();
  engine.Boot();
  EXPECT_EQ(h.Resolve(), &a);
  EXPECT_EQ(text.Resolve(), &label);

  scene.Destroy(&a);
  EXPECT_EQ(h.Resolve(), &a) << "still there until the end of the frame";
  Frame();
  EXPECT_EQ(h.Resolve(), nullptr);
  EXPECT_EQ(text.Resolve(), nullptr);
  EXPECT_FALSE(h);

  // The next object takes the freed slot under a new generation.
  GameObject& b = scene.CreateObject("b");
  EXPECT_EQ(b.id().index, old.index);
  EXPECT_NE(b.id().generation, old.generation);
  EXPECT_EQ(h.Resolve(), nullptr);
  EXPECT_EQ(ObjectHandle(&b).Resolve(), &b);
  EXPECT_EQ(ObjectHandle().Resolve(), nullptr);
  EXPECT_EQ(ObjectHandle(nullptr).Resolve(), nullptr);
}

TEST_F(HandleFixture, ChildrenOfAFreedObjectResolveToNothing) {
  GameObject& parent = scene.CreateObject("parent");
  GameObject& child = scene.CreateObject("child", &parent);
  ObjectHandle h(&child);
  engine.Boot();
  scene.Destroy(&parent);
  Frame();
  EXPECT_EQ(h.Resolve(), nullptr);
}

// Under AddressSanitizer these read freed memory unless every reference resolves.
TEST_F(HandleFixture, TapsAndSelectionOfObjectsDestroyedThisFrameOrTheFrameBefore) {
  GameObject& central = scene.CreateObject("central");
  Target& target = central.AddComponent<Target>();
  GameObject& sameFrame = ButtonObject("sameFrame");
  GameObject& frameBefore = ButtonObject("frameBefore");
  GameObject& selected = ButtonObject("selected");
  for (GameObject* o : {&sameFrame, &frameBefore, &selected}) o->GetComponent<Button>()->AddListener(target, "Hit");
  engine.Boot();

  // Selected, then destroyed and freed: the selection resolves to nothing.
  engine.events.QueueTap(&selected);
  Frame();
  EXPECT_EQ(engine.events.currentSelectedGameObject.Resolve(), &selected);
  EXPECT_EQ(target.hits, 1);
  scene.Destroy(&selected);
  Frame();
  EXPECT_EQ(engine.events.currentSelectedGameObject.Resolve(), nullptr);

  // Destroyed the frame before: a listener taps it and destroys it, so the tap is
  // delivered the next frame, after the object was freed.
  GameObject& trigger = ButtonObject("trigger");
  trigger.GetComponent<Button>()->AddListener([&] {
    engine.events.QueueTap(&frameBefore);
    scene.Destroy(&frameBefore);
  });
  engine.events.QueueTap(&trigger);
  Frame();
  Frame();
  EXPECT_EQ(engine.events.currentSelectedGameObject.Resolve(), &trigger);
  engine.events.QueueTap(&sameFrame);
  scene.Destroy(&sameFrame);  // the same frame: still there, but on its way out
  Frame();
  EXPECT_EQ(target.hits, 1);
  EXPECT_EQ(engine.events.currentSelectedGameObject.Resolve(), &trigger);

  // A fresh object, which may well sit where a freed one was, is found by no old handle.
  ObjectHandle old(&trigger);
  scene.Destroy(&trigger);
  Frame();
  EXPECT_EQ(engine.events.currentSelectedGameObject.Resolve(), nullptr);
  GameObject& fresh = ButtonObject("fresh");
  Frame();
  EXPECT_EQ(old.Resolve(), nullptr);
  EXPECT_EQ(engine.events.currentSelectedGameObject.Resolve(), nullptr);
  engine.events.QueueTap(&fresh);
  Frame();
  EXPECT_EQ(engine.events.currentSelectedGameObject.Resolve(), &fresh);
}

TEST_F(HandleFixture, AListenerWhoseTargetOrArgumentIsGoneDoesNothing) {
  GameObject& button = ButtonObject("button");
  GameObject& owner = scene.CreateObject("owner");
  Target& target = owner.AddComponent<Target>();
  GameObject& cell = scene.CreateObject("cell");
  Button& b = *button.GetComponent<Button>();
  b.AddListener(target, "Take", {&cell, std::nullopt});
  b.AddListener(target, "Hit");
  engine.Boot();

  engine.events.QueueTap(&button);
  Frame();
  EXPECT_EQ(target.taken, std::vector<std::string>{"cell"});
  EXPECT_EQ(target.hits, 1);

  // The argument freed: its listener is skipped, the other still runs.
  scene.Destroy(&cell);
  Frame();
  engine.events.QueueTap(&button);
  Frame();
  EXPECT_EQ(target.taken.size(), 1u);
  EXPECT_EQ(target.hits, 2);

  // The target freed: both listeners are skipped, and nothing reads the freed component.
  scene.Destroy(&owner);
  Frame();
  engine.events.QueueTap(&button);
  Frame();
  b.Click();
}

TEST(ResourcesTest, ASecondSpriteOrClipForAPathIsRefusedAndTheFirstStays) {
  CapturedLog log;
  Resources r;
  const Sprite* first = r.AddSprite({"Icon/coin", 2, 2, std::vector<std::uint32_t>(4, 0xff0000ff), 0});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(r.AddSprite({"Icon/coin", 1, 1, {0x00ff00ff}, 0}), nullptr);
  EXPECT_EQ(r.LoadSprite("Icon/coin"), first);
  EXPECT_EQ(first->width, 2);
  EXPECT_EQ(first->rgba[0], 0xff0000ffu);  // still readable: nothing freed it
  const AudioClip* clip = r.AddClip({"SFX/click", 22050, {1, 2}});
  EXPECT_EQ(r.AddClip({"SFX/click", 44100, {}}), nullptr);
  EXPECT_EQ(r.LoadClip("SFX/click"), clip);
  auto lines = Log::TakeCaptured();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("second sprite for 'Icon/coin' is refused"), std::string::npos) << lines[0];
}

namespace {

class Counter : public ComponentOf<Counter> {
 public:
  static constexpr const char* kType = "Counter";
  Counter() {
    Bind("Add", &Counter::Add);
    Bind("Take", &Counter::Take);
  }
  void Add(int) {}
  void Take(GameObject*) {}
};

}  // namespace

TEST_F(HandleFixture, AButtonBoundToWhatItsTargetCannotRunIsASceneFault) {
  struct Case {
    const char* operation;
    bool givesObject, givesNumber, fault;
  };
  const Case cases[] = {
      {"Add", false, true, false}, {"Take", true, false, false}, {"Tkae", true, false, true},
      {"Add", false, false, true}, {"Take", false, false, true}, {"Hit", false, false, true},
  };
  GameObject& holder = scene.CreateObject("holder");
  Counter& counter = holder.AddComponent<Counter>();
  std::size_t faults = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    GameObject& b = ButtonObject(std::string("Bind") + c.operation);
    CallArg arg;
    if (c.givesObject) arg.object = &holder;
    if (c.givesNumber) arg.number = 3;
    b.GetComponent<Button>()->AddListener(counter, c.operation, arg);
    faults += c.fault;
    ASSERT_EQ(scene.faults().size(), faults);
    if (c.fault) {
      EXPECT_NE(scene.faults().back().find(std::string("Counter.") + c.operation), std::string::npos)
          << scene.faults().back();
    }
  }
}

namespace {

// Needs a label and a target, which its builder sets.
class Wired : public ComponentOf<Wired> {
 public:
  static constexpr const char* kType = "Wired";
  void Wires(WireCheck& check) const override { check("label", label)("target", target); }
  Text* label = nullptr;
  ObjectHandle target;
};

}  // namespace

TEST_F(HandleFixture, AWireTheBuilderLeftUnsetIsNamedAtTheStart) {
  GameObject& whole = scene.CreateObject("whole");
  Wired& set = whole.AddComponent<Wired>();
  set.label = &whole.AddComponent<Text>();
  set.target = ObjectHandle(&whole);
  GameObject& broken = scene.CreateObject("broken", &whole);
  broken.AddComponent<Wired>().target = ObjectHandle(&whole);
  // A wire that was set but whose object is gone counts as missing too.
  GameObject& gone = scene.CreateObject("gone");
  Wired& stale = scene.CreateObject("stale").AddComponent<Wired>();
  stale.label = set.label;
  stale.target = ObjectHandle(&gone);
  scene.Destroy(&gone);
  scene.FlushDestroyed();
  scene.CreateObject("inactive").SetActive(false);
  scene.Find("inactive")->AddComponent<Wired>();

  engine.Boot();
  std::string all;
  for (const std::string& f : scene.faults()) all += f + "\n";
  EXPECT_EQ(scene.faults().size(), 4u) << all;
  EXPECT_NE(all.find("'broken' has Wired.label not wired"), std::string::npos) << all;
  EXPECT_NE(all.find("'stale' has Wired.target not wired"), std::string::npos) << all;
  EXPECT_NE(all.find("'inactive' has Wired.label not wired"), std::string::npos) << all;
  EXPECT_NE(all.find("'inactive' has Wired.target not wired"), std::string::npos) << all;
  EXPECT_EQ(all.find("'whole'"), std::string::npos) << all;
}
