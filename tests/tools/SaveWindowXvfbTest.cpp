// A SAVE THAT CANNOT BE KEPT, SHOWN IN THE REAL WINDOW: a second game on a save another game
// holds says so in its message panel, which the player closes with a real click. Run on a
// virtual display with and without a window manager; what the window should show comes
// from a headless twin in the same situation.
#include "tests/tools/XvfbGame.h"

namespace {

using namespace xvfb;

using SaveWindowXvfbChild = WindowTest;

TEST_F(SaveWindowXvfbChild, ASaveInUseIsShownAndTheMessageClosesByClick) {
  const std::string save = w.dir + "/save.db";
  SceneTwin holder(save);  // the first game: it holds the save
  ASSERT_FALSE(holder.session.saveInUse());
  ASSERT_TRUE(w.Start(save, "second")) << w.log;
  twin = std::make_unique<SceneTwin>(save);  // a second game headless, in the window's situation
  ASSERT_TRUE(twin->session.saveInUse());
  ASSERT_TRUE(twin->Do("frames 30\n")) << twin->err.str();
  EXPECT_TRUE(Shows({"message"}, "in-use")) << "the window shows the save is in use";
  KeepShot(w, "in-use", "save-in-use.png");

  const auto at = twin->Target("message/0/Closes");
  ASSERT_TRUE(at);
  Click(w.g, *at);
  ASSERT_TRUE(twin->Do("tap message/0/Closes\nframes 5\n")) << twin->err.str();
  ASSERT_FALSE(twin->engine().scene().Find("message")->activeInHierarchy());
  EXPECT_TRUE(Shows({"message"}, "closed")) << "the message closed in the window";
  EXPECT_EQ(w.Quit(), 0) << ReadFile(w.log);
  EXPECT_NE(ReadFile(w.log).find("in use by another game"), std::string::npos);
}

TEST(SaveWindowXvfb, ASaveInUseShownInABareWindow) {
  RunInXvfb({.filter = "SaveWindowXvfbChild.*", .folder = "save_xvfb_bare"});
}
TEST(SaveWindowXvfb, ASaveInUseShownUnderAWindowManager) {
  RunInXvfb({.filter = "SaveWindowXvfbChild.*", .folder = "save_xvfb_wm", .windowManager = "openbox"});
}

}  // namespace
