/*
 * Runs the whole game scene on an engine with a fake clock, a fake device and an in-memory save,
 * and looks at the result through labels, panels and stored keys. A Game is built first, may then
 * be adjusted, and starts with Boot; after that time passes only through Frames, a sixtieth of a
 * second each. A restart is played by building a second Game from the first one's save. Further
 * tests cover the loss of the network, the cash skip, the time labels and the check that finds
 * unset wires.
 */
#include <gtest/gtest.h>

#include "core/Database.h"
#include "core/GameManager.h"
#include "core/Inventory.h"
#include "core/ItemDatabase.h"
#include "core/JobTimes.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "factory/FactorySite.h"
#include "scene/FactoryScene.h"
#include "scene/GameScene.h"

namespace {

// A clock endpoint in the test: answers with a time, fails, or never answers.
class FakeClock : public engine::WebFetch {
 public:
  // Silent leaves requests pending for good, so only the game's own timeout can end the wait.
  enum class Mode { Answer, Fail, Silent };
  Mode mode = Mode::Answer;
  std::string body = "2026/12/17 16:12:26";
  // Counts requests as they are made, answered or not, so a test can tell whether polling goes on.
  int requests = 0;
  void Get(const std::string&, Done done) override {
    ++requests;
    pending_.push_back(std::move(done));
  }
  void Poll() override {
    if (mode == Mode::Silent) return;
    // The list is moved out first because a callback may ask again, which adds to pending_ while
    // the loop runs. Such a request waits for the next Poll.
    auto now = std::move(pending_);
    pending_.clear();
    for (auto& done : now)
      done(mode == Mode::Answer ? engine::WebResult{true, 200, body, ""} : engine::WebResult{false, 0, "", "refused"});
  }
  std::size_t inFlight() const override { return pending_.size(); }

 private:
  std::vector<Done> pending_;
};

class FakeApp : public engine::Application {
 public:
  bool OpenURL(const std::string&) override { return true; }
  engine::Reachability internetReachability() const override { return reach; }
  engine::Reachability reach = engine::Reachability::ReachableViaLocalArea;
};

// The game's scene on an engine with an in-memory save and a fake clock.
struct Game {
  // This and the pointers below only look at objects the engine owns, so they are valid just as
  // long as the Game.
  FakeClock* clock;
  FakeApp* app;
  std::unique_ptr<engine::Engine> engine;
  GameManager* gm;
  Database* db;
  TimeManager* tm;

  // Builds the scene without starting it, so that a test can still change the clock's mode before
  // Boot. The save is copied into the engine's own store, which keeps two Games apart.
  explicit Game(const engine::MemoryPreferences& save = {}, double timeout = 15.0,
                engine::Reachability reach = engine::Reachability::ReachableViaLocalArea) {
    engine::Services services;
    auto web = std::make_unique<FakeClock>();
    // Taken before the pointer is moved into the services, since web is empty afterwards.
    clock = web.get();
    auto device = std::make_unique<FakeApp>();
    device->reach = reach;
    app = device.get();
    services.web = std::move(web);
    services.app = std::move(device);
    services.prefs = std::make_unique<engine::MemoryPreferences>(save);
    engine = std::make_unique<engine::Engine>(std::move(services));
    GameSceneOptions options;
    options.clockTimeoutSeconds = timeout;
    engine::GameObject& central = BuildGameScene(*engine, options);
    gm = central.GetComponent<GameManager>();
    db = central.GetComponent<Database>();
    tm = central.GetComponent<TimeManager>();
  }
  void Boot() { engine->Boot(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(1.0 / 60);
  }
  engine::GameObject* Find(const char* path) const { return engine->scene().FindPath(path); }
  std::string TextOf(const char* path) const { return Find(path)->GetComponent<engine::Text>()->text; }
  // The cast holds because the constructor always installs a MemoryPreferences.
  const engine::MemoryPreferences& save() const { return static_cast<engine::MemoryPreferences&>(engine->prefs()); }
};

TEST(GameScene, FreshSaveAfterOneFrameHoldsTheFirstRunValues) {
  Game g;
  g.Boot();
  g.Frames(1);
  const auto& s = g.save();
  EXPECT_EQ(s.values().size(), 47u);
  // 95 characters fit 48 one-digit numbers and 47 commas, one number for each entry of the
  // catalogue.
  EXPECT_EQ(s.GetString("item", "").size(), 95u);
  // 377 characters fit 189 one-digit numbers with 188 commas. The 2267 of the next two lists fit
  // 1134 numbers with 1133 commas, six for each of those 189.
  for (const char* key : {"count", "fcount", "work", "locks"}) EXPECT_EQ(s.GetString(key, "").size(), 377u) << key;
  for (const char* key : {"goods", "times"}) EXPECT_EQ(s.GetString(key, "").size(), 2267u) << key;
  EXPECT_EQ(s.GetInt("maxId", 0), 47);
  EXPECT_EQ(s.GetInt("xrow", 0), 5);
  EXPECT_EQ(s.GetInt("yrow", 0), 10);
  EXPECT_EQ(s.GetInt("size", 0), 50);
  EXPECT_EQ(s.GetInt("cash", 0), 1);
  EXPECT_EQ(s.GetInt("play", -1), 0);
  EXPECT_TRUE(g.Find("title")->activeSelf());
  for (const char* hidden : {"main", "networkPanel1", "networkPanel2", "warehouse", "message", "exit"})
    EXPECT_FALSE(g.Find(hidden)->activeSelf()) << hidden;
  EXPECT_EQ(g.TextOf("warehouseSizeText"), "0 / 50");
  EXPECT_EQ(g.TextOf("warehouseSizeText3"), "0 / 70");
  EXPECT_EQ(g.TextOf("moneyText"), "0 ");
  EXPECT_EQ(g.gm->moneyExpandText->text, "50 Coin\nWarehouse\n+ 20");
  EXPECT_EQ(g.tm->server, (DateTimeRecord{2026, 12, 17, 16, 12, 26}));
  EXPECT_TRUE(g.engine->app().keepAwake);
  EXPECT_EQ(g.engine->app().targetFrameRate, 60);
}

// Start order matters: a catalogue that started before the GameManager had read the save would not
// show the 30 in stock.
TEST(GameScene, CatalogueStartsAfterTheGameManagerRestoredTheStock) {
  Game first;
  first.Boot();
  first.Frames(1);
  // With play at 1 the stock survives the restart; the next test leaves it at 0 and finds its
  // stock reset.
  first.db->play = 1;
  first.gm->item[1] = 30;
  first.gm->ItemSave();
  // The frame after ItemSave carries the stock into the preferences from which the second game is
  // built.
  first.Frames(1);

  Game second(first.save());
  second.Boot();
  const auto* catalogue = second.engine->scene().Find("GameManager")->GetComponent<ItemDatabase>();
  ASSERT_EQ(catalogue->items.size(), 48u);
  EXPECT_EQ(catalogue->items[1].itemCount, 30);
  EXPECT_EQ(catalogue->gm, second.gm);
}

// The reset puts cash back from 25 to 1, size from 90 to 50, and empties the stock and the built
// site, while money and tutorialCount are carried over.
TEST(GameScene, RestartDuringTheTutorialResetsAndKeepsMoney) {
  Game first;
  first.Boot();
  first.Frames(1);
  first.db->money = 480;
  first.db->tutorialCount = 6;
  first.db->size = 90;
  first.db->cash = 25;
  first.gm->item[1] = 12;
  first.gm->sites[1].built = 1;
  first.gm->ItemSave();
  first.gm->LockSave();
  first.Frames(1);
  // Makes sure the first save really held stock. Without this the later check for zeros would also
  // pass if nothing had been saved.
  ASSERT_NE(first.save().GetString("item", "").substr(0, 5), "0,0,0");

  Game second(first.save());
  second.Boot();
  second.Frames(1);
  const auto& s = second.save();
  EXPECT_EQ(s.GetInt("money", 0), 480);
  EXPECT_EQ(s.GetInt("tutorialCount", 0), 6);
  EXPECT_EQ(s.GetInt("cash", 0), 1);
  EXPECT_EQ(s.GetInt("size", 0), 50);
  EXPECT_EQ(s.GetString("item", "").substr(0, 5), "0,0,0");
  EXPECT_EQ(second.gm->sites[1].built, 0);
}

struct LossCase {
  const char* what;
  FakeClock::Mode mode;
  engine::Reachability reach;
  int frames;
};

class NetworkLoss : public testing::TestWithParam<LossCase> {};

// A failed request, a timeout and a missing connection must all end in the same state: both panels
// up and game time at 0.
TEST_P(NetworkLoss, ShowsBothPanelsAndStopsGameTime) {
  const LossCase& c = GetParam();
  // The timeout is cut to 1 s, so the silent case needs just over 60 frames; it runs 70. The other
  // two losses show within the first frame.
  Game g({}, 1.0, c.reach);
  g.clock->mode = c.mode;
  g.Boot();
  g.Frames(c.frames);
  EXPECT_TRUE(g.Find("networkPanel1")->activeSelf()) << c.what;
  EXPECT_TRUE(g.Find("networkPanel2")->activeSelf()) << c.what;
  EXPECT_EQ(g.engine->time.timeScale, 0.0f) << c.what;
  EXPECT_EQ(g.TextOf("warehouseSizeText"), "0 / 50") << "the first save pass ran";

  // The save task stays stopped while the per-frame save goes on.
  const int requests = g.clock->requests;
  g.db->money = 999;
  // Two seconds of frames, several times the 0.3 s between requests, so polling that had not
  // stopped would raise the count.
  g.Frames(120);
  EXPECT_EQ(g.TextOf("moneyText"), "0 ") << c.what;
  EXPECT_EQ(g.save().GetInt("money", 0), 999) << c.what;
  // With no connection from the start only the panels, the stopped time and the save are checked,
  // not the state of the polling.
  if (c.reach != engine::Reachability::NotReachable) {
    EXPECT_FALSE(g.tm->polling()) << c.what;
    EXPECT_EQ(g.clock->requests, requests) << "polling ended: " << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Clock, NetworkLoss,
    testing::Values(LossCase{"failed request", FakeClock::Mode::Fail, engine::Reachability::ReachableViaLocalArea, 1},
                    LossCase{"request that never ends", FakeClock::Mode::Silent,
                             engine::Reachability::ReachableViaLocalArea, 70},
                    LossCase{"no reachability", FakeClock::Mode::Answer, engine::Reachability::NotReachable, 1}));

// The first frame both asks and gets its reply. The next request is due 0.3 s later: 17 frames are
// 0.283 s and too few, 19 are 0.317 s and enough, and its reply arrives in the frame after.
TEST(GameScene, ClockAsksAgainAfterEachReplyInRealTime) {
  Game g;
  g.Boot();
  g.Frames(1);
  EXPECT_EQ(g.clock->requests, 1);
  // Changed only after the first reply, so a 27 in the seconds can have come from the second one
  // alone.
  g.clock->body = "2026/12/17 16:12:27";
  g.Frames(17);  // 0.283 s
  EXPECT_EQ(g.clock->requests, 1);
  g.Frames(2);
  EXPECT_EQ(g.clock->requests, 2);
  g.Frames(1);
  EXPECT_EQ(g.tm->server[5], 27);
  EXPECT_EQ(g.tm->timestext.size(), 6u);

  // A bad reply keeps what does not parse and the polling goes on.
  g.clock->body = "2026/12/17 16:xx:30:99";
  // Twenty frames are 0.333 s, time for one more request and reply. The minute "xx" keeps 12, the
  // seconds become 30 and the seventh part is dropped.
  g.Frames(20);
  EXPECT_EQ(g.tm->server, (DateTimeRecord{2026, 12, 17, 16, 12, 30}));
  EXPECT_TRUE(g.tm->polling());
  EXPECT_EQ(g.engine->time.timeScale, 1.0f);
}

// The prompt belongs to the value 45 exactly. Showing it moves the count on to 46, so from 44 one
// production ends at 46, and the count does not meet 45 again in the following frame. Starting at
// 46 or 50 it merely rises by one.
TEST(GameScene, ReviewPromptOnceAt45) {
  for (int start : {44, 46, 50}) {
    Game g;
    g.Boot();
    g.db->allProduction = start;
    g.Frames(1);
    g.db->allProduction += 1;
    g.Frames(2);
    EXPECT_EQ(g.Find("reviewMessage")->activeSelf(), start == 44) << start;
    EXPECT_EQ(g.db->allProduction, start == 44 ? 46 : start + 1) << start;
  }
}

TEST(GameScene, BackKeyShowsExitOnlyOnTheMainScreen) {
  Game g;
  g.Boot();
  g.Frames(1);
  g.engine->input.backKeyDown = true;
  g.Frames(1);
  EXPECT_FALSE(g.Find("exit")->activeSelf()) << "title screen up";
  // Leaves the title screen; the same key press now has the main screen under it.
  g.gm->StartClick();
  g.engine->input.backKeyDown = true;
  g.Frames(1);
  EXPECT_TRUE(g.Find("exit")->activeSelf());
}

TEST(GameScene, FullWarehouseMakesThreeLabelsRedAndMaxSizeDisablesExpansion) {
  Game g;
  g.Boot();
  g.db->size = 250;
  // A single kind of item fills the whole warehouse, as the total over all kinds is what counts
  // against the size.
  g.gm->item[3] = 250;
  g.Frames(20);  // two save passes: the fill, then the labels
  EXPECT_EQ(g.TextOf("warehouseSizeText"), "250 / 250");
  EXPECT_EQ(g.gm->warehouseSizeText->color, (engine::Color{1, 0, 0, 1}));
  // Not every size label turns red when the warehouse is full; this one stays black.
  EXPECT_EQ(g.gm->warehouseSizeText1->color, (engine::Color{0, 0, 0, 1}));
  EXPECT_EQ(g.gm->moneyExpandText->text, "MAX\nWarehouse\nSize");
  EXPECT_FALSE(g.Find("ExpandMoneyReal")->GetComponent<engine::Button>()->interactable);
  EXPECT_FALSE(g.Find("ExpandCashReal")->GetComponent<engine::Button>()->interactable);
}

// The skip against a real scene's message panel and save.
struct Skip : testing::Test {
  Game g;
  DateTimeRecord end{2026, 12, 17, 16, 22, 26};  // ten minutes after now
  DateTimeRecord remaining{};
  // The frame is needed for the clock's first reply, which sets now to 16:12:26. From that,
  // remaining becomes 600 s, which makes the skip cost 2 cash.
  void SetUp() override {
    g.Boot();
    g.Frames(1);
    JobTimes::TimeTexts2(g.tm->server, 1, end, remaining);
  }
  std::string Message() const { return g.TextOf("message/0/0"); }
};

// Lack of space is reported before anything else: the second case also has no work and no cash,
// yet gets the message about space. In the third, 1 cash is one short of the price of 2.
TEST_F(Skip, RefusalsInTheirOrder) {
  struct Case {
    int work, fcount, cash;
    const char* text;
  };
  const Case cases[] = {
      {1, 6, 999, "Not enough space"},
      {0, 6, 0, "Not enough space"},
      {1, 0, 1, "You don't have enough Cash"},
      {0, 0, 999, "Not working"},
  };
  for (const Case& c : cases) {
    g.db->cash = c.cash;
    // Hidden before each case, so that finding it active proves this refusal showed it, not the
    // one before.
    g.Find("message")->SetActive(false);
    DateTimeRecord before = end;
    g.tm->TimeCash(c.work, c.fcount, end, remaining);
    EXPECT_EQ(Message(), c.text);
    EXPECT_TRUE(g.Find("message")->activeSelf());
    EXPECT_EQ(end, before) << "a refused skip changes nothing";
    EXPECT_EQ(g.db->cash, c.cash);
  }
}

// Cash equal to the price is enough and leaves 0. The end becomes now itself, and as an equal time
// counts as reached, the job can finish at the next comparison.
TEST_F(Skip, ExactCashPaysMovesTheEndToNowAndSavesAtOnce) {
  g.db->cash = 2;
  g.tm->TimeCash(1, 0, end, remaining);
  EXPECT_EQ(g.db->cash, 0);
  EXPECT_EQ(end, g.tm->server);
  // No frame runs between the skip and this line, so the value can only come from a save made by
  // the skip. The fallback of -1 keeps a missing key from passing as 0.
  EXPECT_EQ(g.save().GetInt("cash", -1), 0) << "saved before the next frame";
  EXPECT_FALSE(g.Find("message")->activeSelf());
}

// The calls share one remaining record, so their order matters: the price and the bar must be read
// before the call with work 0 clears it.
TEST(TimeLabels, TextsBarsAndPrices) {
  engine::Engine e;
  engine::GameObject& o = e.scene().CreateObject("label");
  auto& label = o.AddComponent<engine::Text>();
  auto& slider = o.AddComponent<engine::Slider>();

  DateTimeRecord remaining{0, 0, 0, 1, 5, 9};
  JobTimes::TimeTexts1(1, remaining, &label);
  EXPECT_EQ(label.text, "1<size=26>h</size> 5<size=26>m</size> 9<size=26>s</size>");
  EXPECT_EQ(label.Runs()[1], (engine::TextRun{"h", 26}));
  JobTimes::CashText(&label, remaining);
  EXPECT_EQ(label.text, "Skip 14cash");
  // The bar's range is the full time of the job and its value is what is left, not what has
  // passed: 1 h 5 m 9 s is 3909 s out of 7200.
  JobTimes::ShowRemaining(&slider, 7200, remaining);
  EXPECT_EQ(slider.maxValue(), 7200.0f);
  EXPECT_EQ(slider.value(), 3909.0f);

  const std::string zero = "0<size=26>h</size> 0<size=26>m</size> 0<size=26>s</size>";
  // An overdue job shows zeros, but the record keeps its -30; only the call for a job that is not
  // working sets the parts to 0.
  DateTimeRecord passed{0, 0, 0, 0, 0, -30};
  JobTimes::TimeTexts1(1, passed, &label);
  EXPECT_EQ(label.text, zero);
  EXPECT_EQ(passed[5], -30) << "a negative part is not cleared";
  JobTimes::TimeTexts1(0, remaining, &label);
  EXPECT_EQ(label.text, zero);
  EXPECT_EQ(remaining, (DateTimeRecord{0, 0, 0, 0, 0, 0}));
  JobTimes::CashText(&label, remaining);
  EXPECT_EQ(label.text, "Skip 0cash");
}

// A wire the builder left unset is named when the scene is checked, before anything runs.
struct CutWire {
  const char* fault;
  void (*cut)(engine::GameObject& central);
};

// Names a failing case by the fault it expects.
void PrintTo(const CutWire& c, std::ostream* os) {
  *os << c.fault;
}

class CutWires : public testing::TestWithParam<CutWire> {};

// The scene is checked without being booted. It must have no fault before the cut, so that the
// single fault counted afterwards is the one just made.
TEST_P(CutWires, AreNamedWhenTheSceneIsChecked) {
  engine::Engine engine;
  engine::GameObject& central = BuildGameScene(engine);
  BuildFactorySites(engine, central);
  ASSERT_EQ(engine.scene().CheckWires(), 0u) << "the whole scene is wired";
  GetParam().cut(central);
  EXPECT_EQ(engine.scene().CheckWires(), 1u);
  ASSERT_FALSE(engine.scene().faults().empty());
  EXPECT_EQ(engine.scene().faults().back(), GetParam().fault);
}

// The cast is unchecked, so the name must be that of a factory component on the central object.
FactorySite& Site(engine::GameObject& central, const char* name) {
  return *static_cast<FactorySite*>(central.GetComponentByName(name));
}

// Each fault names the object, then the component and its field, so renaming a component or field
// means changing the text here too. The cuts touch a reference to another component, a panel, a
// label and fields of two different factories.
INSTANTIATE_TEST_SUITE_P(
    Fields, CutWires,
    testing::Values(CutWire{"'GameManager' has GameManager.db not wired",
                            [](engine::GameObject& c) { c.GetComponent<GameManager>()->db = nullptr; }},
                    CutWire{"'GameManager' has GameManager.title not wired",
                            [](engine::GameObject& c) { c.GetComponent<GameManager>()->title = nullptr; }},
                    CutWire{"'GameManager' has GameManager.warehouseSizeText5 not wired",
                            [](engine::GameObject& c) { c.GetComponent<GameManager>()->warehouseSizeText5 = nullptr; }},
                    CutWire{"'GameManager' has Inventory.slot not wired",
                            [](engine::GameObject& c) { c.GetComponent<Inventory>()->slot = nullptr; }},
                    CutWire{"'GameManager' has Factory1_2.buttonImage not wired",
                            [](engine::GameObject& c) { Site(c, "Factory1_2").buttonImage = nullptr; }},
                    CutWire{"'GameManager' has Factory38_1.timeManager not wired",
                            [](engine::GameObject& c) { Site(c, "Factory38_1").timeManager = nullptr; }}));

}  // namespace
