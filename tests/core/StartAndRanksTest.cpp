/*
 * Boots whole engines to check two things that depend on timing: the order in which components
 * start, and when scores go to the leaderboards. The first tests declare or read a scene's start
 * order. The last one plugs in a recording service, steps frames by hand and counts the reports,
 * once with sign-in accepted and once refused.
 */
#include <gtest/gtest.h>

#include "core/Database.h"
#include "core/GameManager.h"
#include "core/ItemDatabase.h"
#include "engine/Engine.h"
#include "scene/GameScene.h"

namespace {

// Ids run from 0 to maxId, so 47 gives 48 items, and the second number of "0,30" lands on item 1.
// The count of 30 can only appear if the stock was restored before the catalogue read it.
TEST(StartOrder, CatalogueReadsTheRestoredStockWhateverTheComponentOrder) {
  auto prefs = std::make_unique<engine::MemoryPreferences>();
  prefs->SetInt("play", 1);
  prefs->SetInt("maxId", 47);
  prefs->SetString("item", "0,30");
  engine::Services s;
  s.prefs = std::move(prefs);
  engine::Engine e(std::move(s));
  // Attached in the wrong order on purpose: the declared order must still hold.
  engine::GameObject& central = e.scene().CreateObject("GameManager");
  auto& catalogue = central.AddComponent<ItemDatabase>();
  auto& db = central.AddComponent<Database>();
  auto& gm = central.AddComponent<GameManager>();
  gm.db = &db;
  catalogue.db = &db;
  e.scene().DeclareStartOrder({"GameManager", "ItemDatabase"});
  e.Boot();
  ASSERT_EQ(catalogue.items.size(), 48u);
  EXPECT_EQ(catalogue.items[1].itemCount, 30);
  EXPECT_EQ(ItemDatabase::instance, &catalogue);
}

TEST(StartOrder, TheGameSceneDeclaresTheRequiredOrder) {
  engine::Engine e;
  BuildGameScene(e);
  const auto& order = e.scene().startOrder();
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
            (std::vector<std::string>{"GameManager", "ItemDatabase", "Inventory", "Sells"}));
}

// Both callbacks run before the call returns, so the test can check results straight after a
// frame.
class Boards : public engine::GameServices {
 public:
  void Activate() override { ++activations; }
  void SignIn(const std::function<void(bool)>& done) override {
    ++signIns;
    done(accept);
  }
  bool IsSignedIn() const override { return accept; }
  void ReportScore(std::int64_t score, const std::string& boardId, std::function<void(bool)> done) override {
    reports.push_back(boardId + "=" + std::to_string(score));
    done(true);
  }
  std::vector<engine::BoardScore> Scores(const std::string&) const override { return {}; }
  bool accept = true;
  int activations = 0, signIns = 0;
  std::vector<std::string> reports;
};

struct Ranks : testing::TestWithParam<bool> {};

TEST_P(Ranks, SignInReportsAtOnceThenAfterTenAndEveryFiveSeconds) {
  const bool accept = GetParam();
  auto boards = std::make_unique<Boards>();
  // The engine takes ownership below; this pointer stays usable because the engine outlives its
  // last use.
  Boards* b = boards.get();
  b->accept = accept;
  engine::Services s;
  s.gameServices = std::move(boards);
  engine::Engine e(std::move(s));
  GameManager& gm = *BuildGameScene(e).GetComponent<GameManager>();
  e.Boot();
  // Set after Boot, so the first batch still holds zeros and the second shows 300.
  gm.db->score = 300;
  gm.db->allMoney = 1234;
  EXPECT_EQ(b->activations, 1);
  EXPECT_EQ(gm.login, accept);
  const std::vector<std::string> first = {"score=0", "allMoney=0", "allProduction=0"};
  EXPECT_EQ(b->reports, accept ? first : std::vector<std::string>{});

  // The clock of this engine is the stand-in that fails, so keep game time running
  // by hand: the leaderboard task waits in game time.
  auto run = [&](double seconds) {
    // 9.9 s is 594 frames and 0.2 s is 12 more, which crosses the ten-second mark at 10.1 s.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      e.time.timeScale = 1;
      e.Frame(1.0 / 60);
    }
  };
  run(9.9);
  EXPECT_EQ(b->reports.size(), accept ? 3u : 0u);
  run(0.2);
  ASSERT_EQ(b->reports.size(), accept ? 6u : 0u);
  if (accept) {
    EXPECT_EQ(b->reports[3], "score=300");
  }
  run(5.0);
  EXPECT_EQ(b->reports.size(), accept ? 9u : 0u);
  // Accepted, each batch of three reports has its own sign-in: at the start, at 10 s and at 15 s.
  EXPECT_EQ(b->signIns, accept ? 3 : 1) << "a failed sign-in is not asked again";
}

INSTANTIATE_TEST_SUITE_P(SignIn, Ranks, testing::Bool());

}  // namespace
