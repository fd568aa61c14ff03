#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameSession.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "tests/engine/SaveTestUtil.h"
#include "tests/support/TempDir.h"

namespace {

GameSession::Config OnFile(const std::string& save) {
  GameSession::Config c;
  c.headless = true;
  c.saveFile = save;
  return c;
}

std::string MessageText(GameSession& s) {
  engine::GameObject* label = s.engine().scene().FindPath("message/0/0");
  return label ? label->GetComponent<engine::Text>()->text.get() : "<no message panel>";
}

}  // namespace

// Progress survives a restart on the same file, and a damaged file is reported to the
// player (not silently replaced) while the game goes on from the backup.
TEST(GameSession, ASaveFileKeepsProgressAndADamagedOneIsReported) {
  engine::Log::SetQuiet(true);
  TempDir dir;
  const std::string save = dir.File("save.db");
  {
    GameSession first(OnFile(save));
    std::istringstream script("frames 2\n");
    std::ostringstream out, err;
    ASSERT_EQ(first.RunScript(script, out, err), 0) << err.str();
    first.engine().prefs().SetInt("money", 777);
    EXPECT_TRUE(first.saveProblem().empty());
  }
  {
    GameSession second(OnFile(save));  // a good open also writes the backup
    EXPECT_EQ(second.engine().prefs().GetInt("money", 0), 777);
    EXPECT_FALSE(second.engine().scene().Find("message")->activeSelf());
  }
  {
    std::ofstream garbage(save, std::ios::binary | std::ios::trunc);
    garbage << "this is not a database";
  }
  std::filesystem::remove(save + "-wal");
  GameSession third(OnFile(save));
  EXPECT_EQ(third.engine().prefs().GetInt("money", 0), 777);
  EXPECT_NE(third.saveProblem().find("restored from its backup"), std::string::npos) << third.saveProblem();
  EXPECT_TRUE(third.engine().scene().Find("message")->activeInHierarchy());
  EXPECT_EQ(MessageText(third), third.saveProblem());
  engine::Log::SetQuiet(false);
}

TEST(GameSession, ASecondGameOnTheSameSaveSaysItIsInUseAndKeepsNothing) {
  engine::Log::SetQuiet(true);
  TempDir dir;
  const std::string save = dir.File("save.db");
  GameSession first(OnFile(save));
  EXPECT_FALSE(first.saveInUse());
  {
    GameSession second(OnFile(save));
    EXPECT_TRUE(second.saveInUse());
    EXPECT_NE(MessageText(second).find("in use by another game"), std::string::npos) << MessageText(second);
    EXPECT_TRUE(second.engine().scene().Find("message")->activeInHierarchy());
    second.engine().prefs().SetInt("money", 5);
    std::ostringstream err;
    EXPECT_EQ(second.Finish(0, err), 0) << "already told at start";
  }
  first.engine().prefs().SetInt("money", 9);
  std::ostringstream err;
  EXPECT_EQ(first.Finish(0, err), 0) << err.str();
  engine::Log::SetQuiet(false);
}

// A full disk while playing is shown for as long as it lasts; at quit, after a bounded
// retry, the player is told and the run ends with a failure.
TEST(GameSession, AFailingSaveIsShownWhileItLastsAndAtQuit) {
  engine::Log::SetQuiet(true);
  TempDir dir;
  const std::string save = dir.File("save.db");
  GameSession session(OnFile(save));
  auto frames = [&](int n) {
    std::istringstream script("frames " + std::to_string(n) + "\n");
    std::ostringstream out, err;
    EXPECT_EQ(session.RunScript(script, out, err), 0) << err.str();
  };
  frames(30);
  EXPECT_FALSE(session.engine().scene().Find("message")->activeSelf());
  {
    NoRoom full;
    // A key of its own: the game's every-frame save would put a stored key back as it was.
    session.engine().prefs().SetInt("testProgress", 31);
    frames(60);
    EXPECT_TRUE(session.engine().scene().Find("message")->activeInHierarchy());
    EXPECT_NE(MessageText(session).find("cannot be saved right now"), std::string::npos) << MessageText(session);
  }
  frames(60);
  EXPECT_EQ(MessageText(session), "The game is saved again.");

  NoRoom full;
  session.engine().prefs().SetInt("testProgress", 32);
  std::ostringstream err;
  EXPECT_EQ(session.Finish(0, err), 1);
  EXPECT_NE(err.str().find("could not be saved"), std::string::npos) << err.str();
  EXPECT_NE(MessageText(session).find("could not be saved"), std::string::npos) << MessageText(session);
  full.Lift();
  engine::Log::SetQuiet(false);
}

// The art cache is a help, never a condition: a folder that cannot be made still starts the
// game with every picture, and a good one gives the same screen as drawing.
TEST(GameSession, StartsWhateverTheArtCacheFolderIs) {
  engine::Log::SetQuiet(true);
  TempDir dir;
  std::ofstream(dir.File("blocked")) << "a file where a folder should be";
  for (const std::string& folder : {dir.File("blocked/factory-town"), dir.File("cache"), dir.File("cache")}) {
    SCOPED_TRACE(folder);
    GameSession::Config c;
    c.artCacheFolder = folder;
    GameSession session(std::move(c));
    session.engine().Frame(1.0 / 60);
    engine::GameObject* start = session.engine().scene().FindPath("MainCanvas/title/StartClick");
    ASSERT_NE(start, nullptr);
    EXPECT_NE(session.engine().resources.LoadSprite("Building/factory"), nullptr);
    EXPECT_NE(session.engine().resources.LoadClip("Music/title"), nullptr);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("cache")));
  engine::Log::SetQuiet(false);
}
