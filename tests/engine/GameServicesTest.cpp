/*
 * Checks the leaderboard services through their common interface. The typed tests run the same
 * steps against the in-memory and the file-backed service: activate, sign in, report, then read
 * the boards. The player's name comes from $USER, so tests change it to act as several players.
 * The remaining tests cover what only the file-backed one has: a file shared with the preferences,
 * a locked database and a path that cannot be opened.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "engine/LocalGameServices.h"
#include "engine/Log.h"
#include "engine/MemoryGameServices.h"
#include "engine/SqlitePreferences.h"
#include "tests/engine/SaveTestUtil.h"

using engine::BoardScore;
using engine::GameServices;

namespace {

// Sets $USER for one test and puts the old value back.
class UserName {
 public:
  // An unset variable is kept as an empty optional, apart from one set to an empty text, so the
  // destructor can unset it again.
  UserName() {
    if (const char* u = getenv("USER")) old_ = u;
  }
  ~UserName() { old_ ? setenv("USER", old_->c_str(), 1) : unsetenv("USER"); }
  void Set(const char* name) { name ? setenv("USER", name, 1) : unsetenv("USER"); }

 private:
  std::optional<std::string> old_;
};

template <typename T>
class GameServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetQuiet(true); }
  void TearDown() override { engine::Log::SetQuiet(false); }
  std::unique_ptr<GameServices> Make() {
    // The branch must be constexpr: the two services take different constructor arguments, and
    // only the chosen branch is compiled for T.
    if constexpr (std::is_same_v<T, engine::LocalGameServices>) {
      return std::make_unique<T>(dir_.File("save.db"));
    } else {
      return std::make_unique<T>();
    }
  }
  // The callback writes to a local by reference, so it has to run before SignIn returns. One that
  // never runs counts as a refusal.
  static bool SignIn(GameServices& s) {
    bool result = false;
    s.SignIn([&](bool ok) { result = ok; });
    return result;
  }
  // The optional tells a callback that answered false from one that was never called; only the
  // latter fails the test here.
  static bool Report(GameServices& s, std::int64_t score, const std::string& board) {
    std::optional<bool> result;
    s.ReportScore(score, board, [&](bool ok) { result = ok; });
    EXPECT_TRUE(result.has_value()) << "the callback must be called";
    return result.value_or(false);
  }
  TempDir dir_;
  UserName user_;
};

using Backends = ::testing::Types<engine::MemoryGameServices, engine::LocalGameServices>;
TYPED_TEST_SUITE(GameServicesTest, Backends);

TYPED_TEST(GameServicesTest, SignInNeedsActivationAndReportsNeedSignIn) {
  auto services = this->Make();
  EXPECT_FALSE(this->SignIn(*services));
  EXPECT_FALSE(this->Report(*services, 10, "score"));
  services->Activate();
  EXPECT_FALSE(services->IsSignedIn());
  EXPECT_FALSE(this->Report(*services, 10, "score"));
  EXPECT_TRUE(this->SignIn(*services));
  EXPECT_TRUE(services->IsSignedIn());
  EXPECT_TRUE(this->Report(*services, 10, "score"));
  services->ReportScore(11, "score", nullptr);  // a report without a callback is fine too
  // Reading 11 rather than 10 shows that the report without a callback was stored, not just
  // tolerated.
  EXPECT_EQ(services->Scores("score").at(0).score, 11);
}

// On "score", ann reports 500, 300 and 650: the 300 is dropped and 650 replaces 500. With $USER
// unset the name becomes "Player". The name with quotes must come back unchanged, and 4000000000
// does not fit in 32 bits, so it would show any narrowing.
TYPED_TEST(GameServicesTest, KeepsTheBestScorePerPlayerHighestFirst) {
  auto services = this->Make();
  services->Activate();
  struct Step {
    const char* user;
    std::int64_t score;
    const char* board;
  };
  const Step steps[] = {
      {"ann", 500, "score"}, {"ann", 300, "score"}, {"bob", 900, "score"},     {nullptr, 700, "score"},
      {"ann", 650, "score"}, {"bob", 5, "money"},   {"it's'; --", 1, "score"}, {"ann", 4000000000LL, "money"},
  };
  for (const Step& s : steps) {
    this->user_.Set(s.user);
    // Signing in again after each change of $USER makes the next report count for that user.
    ASSERT_TRUE(this->SignIn(*services));
    ASSERT_TRUE(this->Report(*services, s.score, s.board));
  }
  auto Names = [](const std::vector<BoardScore>& scores) {
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const auto& s : scores) out.emplace_back(s.player, s.score);
    return out;
  };
  using Rows = std::vector<std::pair<std::string, std::int64_t>>;
  EXPECT_EQ(Names(services->Scores("score")), (Rows{{"bob", 900}, {"Player", 700}, {"ann", 650}, {"it's'; --", 1}}));
  EXPECT_EQ(Names(services->Scores("money")), (Rows{{"ann", 4000000000LL}, {"bob", 5}}));
  EXPECT_TRUE(services->Scores("unknown").empty());
}

// Neither activation nor sign-in is needed to ask for the boards.
TYPED_TEST(GameServicesTest, ShowBoardsRaisesAFlagUntilCleared) {
  auto services = this->Make();
  EXPECT_FALSE(services->boardsRequested());
  services->ShowBoards();
  EXPECT_TRUE(services->boardsRequested());
  services->ClearBoardsRequest();
  EXPECT_FALSE(services->boardsRequested());
}

class LocalGameServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetQuiet(true); }
  void TearDown() override { engine::Log::SetQuiet(false); }
  TempDir dir_;
  // Must stay below dir_, since members are initialised in the order they are declared.
  std::string path_ = dir_.File("save.db");
};

// Both objects hold the file open at once and write in turn. The inner blocks close them, so the
// later reads come from the file and not from memory. Scores are readable after Activate alone,
// without a sign-in.
TEST_F(LocalGameServicesTest, SharesTheSaveFileWithThePreferences) {
  {
    engine::SqlitePreferences prefs(path_);
    engine::LocalGameServices services(path_);
    services.Activate();
    services.SignIn(nullptr);
    services.ReportScore(42, "score", nullptr);
    prefs.SetInt("money", 3);
  }
  {
    engine::LocalGameServices services(path_);  // the services may create the file first as well
    services.Activate();
    EXPECT_EQ(services.Scores("score").at(0).score, 42);
  }
  engine::SqlitePreferences prefs(path_);
  EXPECT_EQ(prefs.openReport().outcome, engine::SqlitePreferences::Outcome::Loaded);
  EXPECT_EQ(prefs.GetInt("money", 0), 3);
}

TEST_F(LocalGameServicesTest, AFailedWriteReportsFalse) {
  engine::LocalGameServices services(path_);
  services.Activate();
  services.SignIn(nullptr);
  Observer other(path_);
  // SQLite allows one writer at a time, so this open transaction holds the write lock and the
  // report cannot be stored. After the rollback the same service object succeeds, so one failure
  // does not disable it.
  ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE"));
  // Starts as true so that the false below can only come from the callback.
  bool result = true;
  services.ReportScore(42, "score", [&](bool ok) { result = ok; });
  EXPECT_FALSE(result);
  other.Exec("ROLLBACK");
  services.ReportScore(42, "score", [&](bool ok) { result = ok; });
  EXPECT_TRUE(result);
}

TEST_F(LocalGameServicesTest, AnUnusableFileFailsSignIn) {
  // SQLite creates a missing file but not a missing directory, so the open fails. Activate returns
  // nothing; the failure shows at sign-in, and reading the scores gives an empty list.
  engine::LocalGameServices services(dir_.File("missing/save.db"));
  services.Activate();
  bool result = true;
  services.SignIn([&](bool ok) { result = ok; });
  EXPECT_FALSE(result);
  EXPECT_TRUE(services.Scores("score").empty());
}

}  // namespace
