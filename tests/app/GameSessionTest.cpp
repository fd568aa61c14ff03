#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameSession.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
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
  return label ? label->GetComponent<engine::Text>()->text : "<no message panel>";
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
