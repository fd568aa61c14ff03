// The device services in the whole game, played by the headless driver from
// tests/scripts/device_services.txt, and what the game's start-up does with the ads.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/GameManager.h"
#include "engine/HouseAds.h"
#include "engine/Widgets.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/GameRun.h"

using nlohmann::json;

namespace {

// The x factor of a printed scale, which is an array of three; y is not looked at.
float Scale(const json& line) {
  return line["scale"][0].get<float>();
}

TEST(DeviceServicesScript, VideoPopupAndZoomAsAPlayerMeetsThem) {
  std::ifstream in(std::string(FT_SOURCE_DIR) + "/tests/scripts/device_services.txt");
  std::stringstream script;
  script << in.rdbuf();
  CapturedLog log;
  GameRun run;
  const std::vector<json> lines = run.Script(script.str());
  // The replies are read by position, so a printing command added to the script shifts the indices
  // below. A wrong count stops the test here, before any index can run past the end.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0]["visible"], true);
  EXPECT_EQ(lines[1]["text"], "Version " FT_VERSION " ");
  EXPECT_EQ(lines[3]["cash"], lines[2]["cash"].get<int>() + 1);
  EXPECT_EQ(lines[4]["scale"], (json{1.0, 1.0, 0.0}));
  EXPECT_FLOAT_EQ(Scale(lines[5]), 1.2f);
  // Compared exactly: the factor is reached in single precision, and its rounding leaves it a
  // little above 0.52. Three steps in from here give about 0.58, so a step is 0.02.
  EXPECT_EQ(Scale(lines[6]), 0.5200004577636719f);
  EXPECT_EQ(lines[6]["scale"][2], 0.0);
  // The touch-down's step out is beyond the smallest factor; then three steps in.
  EXPECT_NEAR(Scale(lines[7]), 0.58f, 1e-5);
  auto said = engine::Log::TakeCaptured();
  std::vector<std::string> ads;
  // Other log lines are left out, so the comparison below pins only the ads' own order: a press
  // too early, then one video from its loading to its closing.
  for (auto& l : said)
    if (l == "info: Ad is Not Loaded" || l == "info: View Ad" || l.rfind("info: OnAd", 0) == 0) ads.push_back(l);
  EXPECT_EQ(
      ads, (std::vector<std::string>{"info: Ad is Not Loaded", "info: OnAdLoaded", "info: View Ad", "info: OnAdOpening",
                                     "info: OnAdStarted", "info: OnAdRewarded", "info: OnAdClosed"}));
}

TEST(DeviceServicesScript, TheStartUpShowsTheBannerOnlyWhileTheAdsAreNotBoughtAway) {
  CapturedLog log;
  for (int packageAds : {0, 1}) {
    SCOPED_TRACE(packageAds);
    engine::MemoryPreferences save;
    // Must be in the save before GameRun starts the game, since the banner is created, or not,
    // from the loaded value.
    save.SetInt("package_Ads", packageAds);
    GameRun run(&save);
    auto& house = static_cast<engine::HouseAds&>(run.engine().ads());
    EXPECT_EQ(house.bannerCreated(), packageAds == 0) << "the creation read the loaded save";
    EXPECT_EQ(house.bannerShown(), packageAds == 0);
    auto* gm = run.engine().scene().Find("GameManager")->GetComponent<GameManager>();
    EXPECT_EQ(gm->isAdsBannerSet, packageAds == 0);
    auto* menu = run.engine().scene().Find("menu")->GetComponent<engine::RectTransform>();
    // The same gap as a 50 dp banner has at 96 dpi on a 720 px high screen: 50 * 96 / 160, which
    // single precision makes 30.0000019.
    EXPECT_EQ(menu->offsetMin->y, packageAds == 0 ? 30.0000019f : 0.0f);
  }
}

TEST(DeviceServicesScript, TheReviewPromptsRateButtonPaysOnceWithNoStoreSet) {
  CapturedLog log;
  GameRun run;
  run.Script("tap StartClick\nframes 2\n");
  run.engine().scene().Find("reviewMessage")->SetActive(true);
  const std::vector<json> lines = run.Script("save\ntap UpdateButtonClick\nframes 1\nsave\nshow reviewMessage\n");
  // Only the two saves and the show print a line, hence three replies; the tap and the frame
  // between the saves print none.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["cash"], lines[0]["cash"].get<int>() + 5);
  EXPECT_EQ(lines[2]["active"], false);
  auto said = engine::Log::TakeCaptured();
  EXPECT_EQ(std::count_if(said.begin(), said.end(),
                          [](const std::string& l) { return l.find("store page is not set") != std::string::npos; }),
            1);
}

TEST(DeviceServicesScript, TheMapDragWorksAtEveryZoomAndStopsAtTheScaledEdges) {
  CapturedLog log;
  GameRun run;
  run.Script("tap StartClick\nframes 2\n");
  engine::GameObject& map = *run.engine().scene().Find("TownMap");
  // The finger goes half the way in the move and the rest at the release: for -200 it is at -100,
  // then -200. The map is expected to follow the whole distance.
  auto drag = [&](int dx) {
    run.Script(
        fmt::format("touch 0 0 began\nframes 1\ntouch {} 0 moved\nframes 1\ntouch {} 0 ended\nframes 1\n", dx / 2, dx));
  };
  // The second pass goes on from the first: zooming out starts from the zoomed-in map, left at its
  // left edge by the last drag.
  for (const char* zoom : {"ZoomIn", "ZoomOut"}) {
    SCOPED_TRACE(zoom);
    std::string steps;
    for (int i = 0; i < 130; ++i) steps += fmt::format("call Touchs.{}\n", zoom);
    run.Script(steps + "frames 1\n");
    const engine::Rect before = engine::WorldRect(map);
    // Zooming in is about the screen's middle; zooming out brings no edge inside the canvas.
    if (std::string(zoom) == "ZoomOut") {
      EXPECT_NEAR(before.xMin, -640, 0.5);
    }
    // The short drag comes first, while the map still has room to the right; the two long ones
    // then overrun the map's width, so only the clamp decides where it stops, at the edges of the
    // 1280 wide canvas.
    drag(-200);
    EXPECT_NEAR(engine::WorldRect(map).xMin, before.xMin - 200, 0.5) << "the map follows the finger";
    drag(-40000);
    EXPECT_NEAR(engine::WorldRect(map).xMax, 640, 0.5);
    drag(40000);
    EXPECT_NEAR(engine::WorldRect(map).xMin, -640, 0.5);
  }
}

}  // namespace
