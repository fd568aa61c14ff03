/*
 * Builds small scenes in a real engine, runs them through Boot and Frame, and checks which
 * components wake, start, update and are destroyed, and in what order. The test components push
 * strings into a vector the fixture shares with them, so most order checks compare that vector
 * with an expected list. Boot does the first wakes and starts; objects added later get theirs at
 * once or in a following frame. The second half starts from a booted tree with an emptied log, so
 * what a frame returns is that frame's work alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Widgets.h"

using namespace engine;

namespace {

// Records its life steps into a shared log.
class Probe : public ComponentOf<Probe> {
 public:
  // GetComponentByName finds the component by this string.
  static constexpr const char* kType = "Probe";
  // The log is borrowed, and a clone keeps both the pointer and the tag, so a clone's entries read
  // the same as its template's.
  explicit Probe(std::vector<std::string>* log, std::string tag = "p") : log(log), tag(std::move(tag)) {
    // The three operations cover the three argument shapes: none, a number and an object. Invoke
    // takes the name and refuses a call whose argument does not fit the bound method.
    Bind("Poke", &Probe::Poke);
    Bind("Add", &Probe::Add);
    Bind("Take", &Probe::Take);
  }
  void Awake() override { log->push_back("awake " + tag); }
  void Start() override { log->push_back("start " + tag); }
  // Counted, not logged, so that a test can compare the whole log with the life steps alone even
  // after frames have run.
  void Update() override { ++updates; }
  void OnDestroy() override { log->push_back("destroy " + tag); }
  void Poke() { ++pokes; }
  void Add(int n) { pokes += n; }
  void Take(GameObject* o) { taken = o; }
  std::vector<std::string>* log;
  std::string tag;
  int updates = 0, pokes = 0;
  GameObject* taken = nullptr;
};

// First and Second differ in their type name alone. Start and creation orders are declared by type
// name, so a test of them needs separate types, not two tagged Probes.
class First : public ComponentOf<First> {
 public:
  // Must match the string given to DeclareStartOrder and DeclareCreationOrder.
  static constexpr const char* kType = "First";
  explicit First(std::vector<std::string>* log) : log(log) {}
  void Awake() override { log->push_back("awake First"); }
  void Start() override { log->push_back("start First"); }
  std::vector<std::string>* log;
};

class Second : public ComponentOf<Second> {
 public:
  static constexpr const char* kType = "Second";
  explicit Second(std::vector<std::string>* log) : log(log) {}
  void Awake() override { log->push_back("awake Second"); }
  void Start() override { log->push_back("start Second"); }
  std::vector<std::string>* log;
};

// The scene reference is taken from the engine, so the engine has to be declared above it: members
// are initialised in declaration order.
struct SceneFixture : ::testing::Test {
  Engine engine;
  Scene& scene = engine.scene();
  std::vector<std::string> log;
};

}  // namespace

TEST_F(SceneFixture, FindsByNameAnywhereAndByPathWithChildIndexes) {
  GameObject& panel = scene.CreateObject("factory");
  GameObject& a = scene.CreateObject("a", &panel);
  scene.CreateObject("b", &panel);
  GameObject& deep = scene.CreateObject("deep", &a);
  panel.SetActive(false);  // inactive objects are still found

  EXPECT_EQ(scene.Find("deep"), &deep);
  // A number in a path is a child index: 0 under factory is a, and 0 under a is deep. The next
  // check reaches the same object by names.
  EXPECT_EQ(scene.FindPath("factory/0/0"), &deep);
  EXPECT_EQ(scene.FindPath("factory/a/deep"), &deep);
  EXPECT_EQ(scene.FindPath("factory/1")->name, "b");
  // The panel has two children, at 0 and 1, so index 2 is one past the end and gives null.
  EXPECT_EQ(scene.FindPath("factory/2"), nullptr);
  // An empty segment matches nothing; it is not skipped, or this would find a.
  EXPECT_EQ(scene.FindPath("factory//0"), nullptr);
  EXPECT_EQ(scene.FindPath("nothing"), nullptr);
  EXPECT_EQ(panel.GetChild(7), nullptr);
  // Switching off the panel leaves deep's own flag on; what changes is the state worked out
  // through its parents.
  EXPECT_FALSE(deep.activeInHierarchy());
  EXPECT_TRUE(deep.activeSelf());
}

TEST_F(SceneFixture, SetParentMovesToTheEndAndRefusesCycles) {
  GameObject& p = scene.CreateObject("p");
  GameObject& a = scene.CreateObject("a", &p);
  GameObject& b = scene.CreateObject("b", &p);
  // The parent is the same as before, yet the call still counts as a move: the children go from a,
  // b to b, a.
  a.SetParent(&p);
  EXPECT_EQ(p.GetChild(0), &b);
  EXPECT_EQ(p.GetChild(1), &a);
  p.SetParent(&a);  // a cycle: ignored
  EXPECT_EQ(p.parent(), &scene.root());
  // Null means the scene's root, not an object without a parent. That leaves a as p's one child.
  b.SetParent(nullptr);
  EXPECT_EQ(b.parent(), &scene.root());
  EXPECT_EQ(p.childCount(), 1u);
}

TEST_F(SceneFixture, StartsInTheDeclaredOrderWhateverTheTreeOrder) {
  scene.DeclareStartOrder({"First", "Second"});
  GameObject& central = scene.CreateObject("GameManager");
  // Added in the reverse of the expected order, so neither the order of adding nor the tree's
  // order could pass by luck. The type absent from the declaration starts after the listed ones.
  central.AddComponent<Probe>(&log, "unlisted");
  central.AddComponent<Second>(&log);
  central.AddComponent<First>(&log);
  engine.Boot();
  std::vector<std::string> starts;
  for (auto& l : log)
    if (l.rfind("start", 0) == 0) starts.push_back(l);
  EXPECT_EQ(starts, (std::vector<std::string>{"start First", "start Second", "start unlisted"}));
}

TEST_F(SceneFixture, CreatesInTheDeclaredCreationOrderWhateverTheTreeOrder) {
  scene.DeclareCreationOrder({"First", "Second"});
  // The object made first holds the component expected to wake last. This also shows that adding a
  // component before Boot does not wake it, or "unlisted" would be logged first.
  GameObject& early = scene.CreateObject("early");
  early.AddComponent<Probe>(&log, "unlisted");
  early.AddComponent<Second>(&log);
  GameObject& central = scene.CreateObject("GameManager");
  central.AddComponent<First>(&log);
  engine.Boot();
  std::vector<std::string> awakes;
  for (auto& l : log)
    if (l.rfind("awake", 0) == 0) awakes.push_back(l);
  EXPECT_EQ(awakes, (std::vector<std::string>{"awake First", "awake Second", "awake unlisted"}));
}

TEST_F(SceneFixture, InactiveObjectsWakeAndStartWhenFirstActivated) {
  GameObject& panel = scene.CreateObject("panel");
  panel.SetActive(false);
  Probe& p = panel.AddComponent<Probe>(&log);
  engine.Boot();
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(p.updates, 0);
  panel.SetActive(true);
  // One frame does all three steps for the newly shown object: it wakes, starts and gets its first
  // update, hence the count of 1.
  engine.Frame(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"awake p", "start p"}));
  EXPECT_EQ(p.updates, 1);
}

TEST_F(SceneFixture, CloneCopiesTreeAndComponentsAndOperationsActOnTheClone) {
  GameObject& tmpl = scene.CreateObject("Slot");
  tmpl.localPosition = {3, 4, 0};
  tmpl.AddComponent<Text>().text = "x";
  Probe& orig = tmpl.AddComponent<Probe>(&log, "orig");
  scene.CreateObject("child", &tmpl);
  engine.Boot();
  GameObject& copy = scene.Instantiate(tmpl, nullptr);
  copy.name = "Slot1.1";
  ASSERT_NE(copy.GetComponent<Text>(), nullptr);
  EXPECT_EQ(copy.GetComponent<Text>()->text, "x");
  EXPECT_EQ(copy.localPosition, (Vec3{3, 4, 0}));
  EXPECT_EQ(copy.childCount(), 1u);
  Probe* cp = copy.GetComponent<Probe>();
  ASSERT_NE(cp, nullptr);
  // Operations are bound to an object's own methods, so a clone needs bindings of its own. If it
  // kept its template's, this call would raise orig.pokes instead.
  EXPECT_TRUE(cp->Invoke("Poke"));
  EXPECT_EQ(cp->pokes, 1);
  EXPECT_EQ(orig.pokes, 0);
  // Boot ended with "start orig", so an awake entry at the end can only be the clone's, which
  // carries the template's tag.
  EXPECT_EQ(log.back(), "awake orig");  // the clone woke at once
}

TEST_F(SceneFixture, DestroyWaitsForTheEndOfTheFrame) {
  GameObject& a = scene.CreateObject("a");
  scene.CreateObject("inner", &a).AddComponent<Probe>(&log, "inner");
  Probe& p = a.AddComponent<Probe>(&log, "a");
  engine.Boot();
  int fired = 0;
  // The last argument ties the callback to p, which is what cancels it when p is destroyed.
  engine.scheduler.After(
      0.5, Clock::Game, [&] { ++fired; }, &p);
  scene.Destroy(&a);
  scene.Destroy(&a);                         // twice is harmless
  EXPECT_EQ(scene.Find("a"), nullptr);       // no longer findable
  EXPECT_EQ(scene.root().childCount(), 1u);  // but still there
  // The end of this frame removes the object and its subtree. Each destroy entry is counted once
  // although Destroy was called twice on a.
  engine.Frame(1.0 / 60);
  EXPECT_EQ(scene.root().childCount(), 0u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "destroy a"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "destroy inner"), 1);
  // A full second is longer than the 0.5 delay, so the callback would be due here if it were still
  // scheduled.
  engine.Frame(1.0);
  EXPECT_EQ(fired, 0);  // its routines went with it
}

TEST_F(SceneFixture, OperationsCheckTheirArgumentKind) {
  GameObject& o = scene.CreateObject("o");
  Probe& p = o.AddComponent<Probe>(&log);
  EXPECT_FALSE(p.Invoke("Missing"));
  // Add needs a number and gets none, so the call is refused. The total of 5 below shows that a
  // refused call does not run the method.
  EXPECT_FALSE(p.Invoke("Add"));
  EXPECT_TRUE(p.Invoke("Add", {nullptr, 5}));
  // A number does not stand in for the object Take expects.
  EXPECT_FALSE(p.Invoke("Take", {nullptr, 1}));
  EXPECT_TRUE(p.Invoke("Take", {&o, std::nullopt}));
  EXPECT_EQ(p.pokes, 5);
  EXPECT_EQ(p.taken, &o);
  EXPECT_EQ(o.GetComponentByName("Probe"), &p);
  EXPECT_EQ(*p.OperationKind("Add"), ArgKind::Number);
}

TEST_F(SceneFixture, TapsReachInteractableActiveButtonsAndSelectThem) {
  GameObject& b = scene.CreateObject("StartClick");
  Button& button = b.AddComponent<Button>();
  int clicks = 0;
  button.AddListener([&] { ++clicks; });
  engine.Boot();

  // A tap is queued and delivered by the next frame, so each tap here needs a Frame before its
  // effect is checked.
  engine.events.QueueTap(&b);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(engine.events.currentSelectedGameObject.Resolve(), &b);

  button.interactable = false;
  engine.events.QueueTap(&b);
  engine.Frame(1.0 / 60);
  // Made interactable again so that the inactive object is the one reason left for the next tap to
  // be ignored.
  button.interactable = true;
  b.SetActive(false);
  engine.events.QueueTap(&b);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(clicks, 1);

  b.SetActive(true);
  button.RemoveAllListeners();
  engine.events.QueueTap(&b);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(clicks, 1);
}

TEST_F(SceneFixture, ButtonListenerMayRebindItsOwnButton) {
  GameObject& b = scene.CreateObject("b");
  Button& button = b.AddComponent<Button>();
  int first = 0, second = 0;
  button.AddListener([&] {
    ++first;
    // This removes the listener that is still running, and its captured button is used on the next
    // line, so Click has to keep the running listener alive. The replacement must wait for the
    // next click: run within the same one, it would bring second to 2.
    button.RemoveAllListeners();
    button.AddListener([&] { ++second; });
  });
  button.Click();
  button.Click();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

namespace {

// Logs "<tag>" for each per-frame step, and may run one action in its next step.
class Step : public ComponentOf<Step> {
 public:
  static constexpr const char* kType = "Step";
  Step(std::vector<std::string>* log, std::string tag) : log(log), tag(std::move(tag)) {}
  void Start() override { log->push_back("start " + tag); }
  void Update() override {
    log->push_back(tag);
    // The action is cleared before it runs, so it runs once and may itself set another. The tag is
    // already logged by then, so changes made by the action come after this component's own entry.
    if (action) std::exchange(action, nullptr)();
  }
  std::vector<std::string>* log;
  std::string tag;
  std::function<void()> action;
};

// Makes a child with a Step of its own in its creation step.
class Maker : public ComponentOf<Maker> {
 public:
  static constexpr const char* kType = "Maker";
  explicit Maker(std::vector<std::string>* log) : log(log) {}
  // The child is made while waking, so a Maker that has not woken has none.
  void Awake() override { gameObject().scene().CreateObject("made", &gameObject()).AddComponent<Step>(log, "made"); }
  std::vector<std::string>* log;
};

// Objects a, b (with child b1) and c at the top level, each with a Step named after it.
struct RunLists : SceneFixture {
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  GameObject* b1 = nullptr;
  GameObject* c = nullptr;
  // Boot uses up the four wakes and starts and the log is then emptied, so a later "start" entry
  // means a component that had not started before.
  RunLists() {
    a = &scene.CreateObject("a");
    b = &scene.CreateObject("b");
    b1 = &scene.CreateObject("b1", b);
    c = &scene.CreateObject("c");
    for (GameObject* o : {a, b, b1, c}) o->AddComponent<Step>(&log, o->name);
    engine.Boot();
    log.clear();
  }
  // Dereferences the lookup, so the object must hold a Step.
  Step& step(GameObject* o) { return *o->GetComponent<Step>(); }
  std::vector<std::string> Frame() {
    log.clear();
    engine.Frame(1.0 / 60);
    return log;
  }
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(RunLists, ListsOnlyComponentsWithAStepOfTheirOwn) {
  a->AddComponent<Text>();
  a->AddComponent<Image>();
  engine.Frame(1.0 / 60);
  EXPECT_EQ(scene.runCount(), 4u);  // the four Steps; the label and the image cost nothing
  EXPECT_EQ(scene.waitingCount(), 0u);
  // The steps a component takes part in follow from its type, so they can be asked of one outside
  // any scene. Step overrides Start and Update and reports just those two.
  EXPECT_EQ(Text().Steps(), 0u);
  EXPECT_EQ(Step(&log, "x").Steps(), Component::kStartStep | Component::kUpdateStep);
}

TEST_F(RunLists, ADeactivatedSubtreeStopsAndResumesInTreeOrderWithoutStartingAgain) {
  b->SetActive(false);
  EXPECT_EQ(Frame(), (Log{"a", "c"}));
  EXPECT_EQ(scene.runCount(), 2u);
  b1->SetActive(false);  // inside an inactive parent: nothing changes yet
  // b1 was switched off itself in the meantime, so showing its parent does not bring it back.
  b->SetActive(true);
  EXPECT_EQ(Frame(), (Log{"a", "b", "c"}));
  b1->SetActive(true);
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1", "c"}));
  // Off and on again before a frame: listed once.
  a->SetActive(false);
  a->SetActive(true);
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1", "c"}));
  EXPECT_EQ(scene.runCount(), 4u);
}

TEST_F(RunLists, MovingAnObjectRunsItInItsNewPlaceOrNotAtAll) {
  GameObject& hidden = scene.CreateObject("hidden");
  hidden.SetActive(false);
  // The walk goes parent first, then children, in sibling order. Under c, a now runs after c and
  // no longer first.
  a->SetParent(c);
  EXPECT_EQ(Frame(), (Log{"b", "b1", "c", "a"}));
  b1->SetParent(&hidden);
  EXPECT_EQ(Frame(), (Log{"b", "c", "a"}));
  b1->SetParent(nullptr);
  EXPECT_EQ(Frame(), (Log{"b", "c", "a", "b1"}));
  // Taken out of an object marked for destruction in the same frame: it stays and runs.
  b1->SetParent(b);
  scene.Destroy(b);
  // Destruction takes the subtree as it is at the end of the frame, so b1 escapes by leaving b
  // before then. It becomes c's last child, after a.
  b1->SetParent(c);
  EXPECT_EQ(Frame(), (Log{"c", "a", "b1"}));
  EXPECT_EQ(scene.Find("b1"), b1);
}

TEST_F(RunLists, DisabledComponentsSkipTheirStepsAndStartWhenFirstEnabled) {
  // Disabling is per component: the child b1 keeps running, whereas deactivating the object b
  // would stop both.
  step(b).enabled = false;
  EXPECT_EQ(Frame(), (Log{"a", "b1", "c"}));
  step(b).enabled = true;
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1", "c"}));

  GameObject& late = scene.CreateObject("late");
  Step& s = late.AddComponent<Step>(&log, "late");
  s.enabled = false;
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1", "c"}));
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1", "c"}));
  s.enabled = true;
  // Starts come before the frame's first update, so "start late" leads the list while the update
  // itself takes its place at the end of the tree.
  EXPECT_EQ(Frame(), (Log{"start late", "a", "b", "b1", "c", "late"}));
}

TEST_F(RunLists, ChangesDuringTheStepsTakeEffectAsTheyDid) {
  // Activated during the steps: from the next frame. Deactivated: this frame still runs
  // from the list as the step began. Destroyed: never again, with its whole subtree.
  c->SetActive(false);
  step(a).action = [&] {
    c->SetActive(true);
    b1->SetActive(false);
  };
  // b1 is switched off by a's step yet still runs, and c is switched on yet waits, because the
  // walk uses the list made before the steps.
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1"}));
  EXPECT_EQ(Frame(), (Log{"a", "b", "c"}));
  step(a).action = [&] { scene.Destroy(b); };
  b1->SetActive(true);
  // Unlike deactivation, destruction acts within the walk: b and b1 were both listed when the
  // frame began, and neither runs once a's step has destroyed b.
  EXPECT_EQ(Frame(), (Log{"a", "c"}));
  EXPECT_EQ(Frame(), (Log{"a", "c"}));
  EXPECT_EQ(scene.runCount(), 2u);
  EXPECT_EQ(scene.Find("b1"), nullptr);
}

TEST_F(RunLists, ComponentsMadeDuringCreationStartBeforeTheirFirstStep) {
  GameObject& m = scene.CreateObject("m");
  m.AddComponent<Maker>(&log);
  EXPECT_EQ(Frame(), (Log{"start made", "a", "b", "b1", "c", "made"}));
  // The same through a clone made during a step, of a template that never woke.
  GameObject& shelf = scene.CreateObject("shelf");
  // Hidden before the Maker is added, so the template does not wake. Had it woken, it would own a
  // "made" child, and a clone would copy that besides making its own.
  shelf.SetActive(false);
  GameObject& tmpl = scene.CreateObject("tmpl", &shelf);
  tmpl.AddComponent<Maker>(&log);
  step(a).action = [&] { scene.Instantiate(tmpl, a); };
  // The "made" here belongs to m. The clone's child, created during the steps, starts and runs in
  // the next frame, directly after its parent a.
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1", "c", "made"}));
  EXPECT_EQ(Frame(), (Log{"start made", "a", "made", "b", "b1", "c", "made"}));
  EXPECT_EQ(tmpl.childCount(), 0u);
}

TEST_F(RunLists, ClonesRunInTreeOrderAndAnInactiveCloneWaits) {
  GameObject& copy = scene.Instantiate(*b, a);
  // The clone sits under a, so its b and b1 run before the originals. They start although the
  // originals already had: having started is not copied.
  EXPECT_EQ(Frame(), (Log{"start b", "start b1", "a", "b", "b1", "b", "b1", "c"}));
  b->SetActive(false);
  // The copy takes over b's switched-off state, so it neither starts nor runs until it is
  // activated.
  GameObject& idle = scene.Instantiate(*b, nullptr);
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1", "c"}));
  copy.SetActive(false);
  idle.SetActive(true);
  EXPECT_EQ(Frame(), (Log{"start b", "start b1", "a", "c", "b", "b1"}));
  // Made under a hidden parent: it wakes only once shown.
  GameObject& shelf = scene.CreateObject("shelf");
  shelf.SetActive(false);
  GameObject& shelved = scene.Instantiate(idle, &shelf);
  EXPECT_FALSE(shelved.GetComponent<Step>()->awoken);
  EXPECT_EQ(Frame(), (Log{"a", "c", "b", "b1"}));
  shelf.SetActive(true);
  // The first b, b1 pair is idle's and the second is the shelved clone's, since shelf was created
  // after idle.
  EXPECT_EQ(Frame(), (Log{"start b", "start b1", "a", "c", "b", "b1", "b", "b1"}));
}

TEST_F(RunLists, AnIdleComponentIsLeftOutOfTheWalkAndComesBackInItsTurn) {
  // Like disabling, this concerns one component, so the child b1 stays in the walk.
  step(b).SetUpdateIdle(true);
  EXPECT_EQ(Frame(), (Log{"a", "b1", "c"}));
  EXPECT_EQ(scene.runCount(), 3u);  // not touched by the walk at all
  step(b).SetUpdateIdle(false);
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1", "c"}));

  // Idle and back before a frame: listed once.
  step(c).SetUpdateIdle(true);
  step(c).SetUpdateIdle(false);
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1", "c"}));
  EXPECT_EQ(scene.runCount(), 4u);

  // Made idle during the steps: this frame still runs from the list as the step began;
  // back during the steps: from the next frame.
  step(a).action = [&] { step(c).SetUpdateIdle(true); };
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1", "c"}));
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1"}));
  step(a).action = [&] { step(c).SetUpdateIdle(false); };
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1"}));
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1", "c"}));
}

TEST_F(RunLists, AnIdleComponentThatLeavesAndComesBackRunsOnlyOnceNoLongerIdle) {
  // Idle, then its object off and on: still idle.
  step(b1).SetUpdateIdle(true);
  EXPECT_EQ(Frame(), (Log{"a", "b", "c"}));
  b1->SetActive(false);
  EXPECT_EQ(Frame(), (Log{"a", "b", "c"}));
  b1->SetActive(true);
  EXPECT_EQ(Frame(), (Log{"a", "b", "c"}));
  step(b1).SetUpdateIdle(false);
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1", "c"}));

  // No longer idle while its object is off: it runs once the object is on again.
  step(b1).SetUpdateIdle(true);
  EXPECT_EQ(Frame(), (Log{"a", "b", "c"}));
  // Hides b1 through its parent, where the earlier case switched off b1 itself.
  b->SetActive(false);
  EXPECT_EQ(Frame(), (Log{"a", "c"}));
  step(b1).SetUpdateIdle(false);
  EXPECT_EQ(Frame(), (Log{"a", "c"}));
  b->SetActive(true);
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1", "c"}));
  EXPECT_EQ(scene.runCount(), 4u);

  // Idle before it ever started: it starts, and runs only once no longer idle.
  GameObject& late = scene.CreateObject("late");
  Step& s = late.AddComponent<Step>(&log, "late");
  // Idling holds back updates but not the start, unlike a disabled component, which does not start
  // until enabled.
  s.SetUpdateIdle(true);
  EXPECT_EQ(Frame(), (Log{"start late", "a", "b", "b1", "c"}));
  s.SetUpdateIdle(false);
  EXPECT_EQ(Frame(), (Log{"a", "b", "b1", "c", "late"}));
}
