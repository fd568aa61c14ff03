#include "scene/DeviceScene.h"

#include "core/Database.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "scene/Art.h"
#include "scene/GameScene.h"
#include "scene/UiParts.h"
#include "services/AdSizeSetting.h"
#include "services/Ads.h"
#include "services/AutoScroll.h"
#include "services/CVersionCheckMgr.h"
#include "services/MapZoom.h"
#include "services/UrlGo.h"
#include "services/ZoomIn.h"
#include "services/ZoomOut.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using Tone = UiParts::Tone;

// The main screen's buttons stand this far above the bottom edge of the menu panel.
constexpr float kMenuRowY = 42;

}  // namespace

void BuildDeviceScene(engine::Engine& engine, GameObject& central, const GameSceneOptions& options) {
  engine::Scene& scene = engine.scene();
  UiParts p(engine);
  auto& gm = *central.GetComponent<GameManager>();
  auto* db = central.GetComponent<Database>();
  GameObject* canvas = scene.Find("MainCanvas");
  GameObject* main = gm.main ? gm.main : canvas;

  auto& ads = central.AddComponent<Ads>();
  gm.banner = &ads;
  ads.appId = options.adAppId;
  ads.mBannerView_Key = options.bannerUnitId;
  ads.mRewardAd_Key = options.rewardedUnitId;

  // The menu row of the main screen sits on the bottom edge of "menu", which rises above
  // the banner.
  GameObject& menu = p.Fill("menu", main, {0, 0, 0, 0});
  menu.GetComponent<engine::Image>()->enabled = false;
  for (const char* name : {"WarehouseOpen", "CashShopOpen", "CombinationOpen", "RankButtonClick", "SettingClick"}) {
    GameObject* button = scene.Find(name);
    if (!button) continue;
    auto* rt = button->GetComponent<engine::RectTransform>();
    const Vec2 at = rt->anchoredPosition();
    button->SetParent(&menu);
    rt->anchorMin = rt->anchorMax = {0.5f, 0};
    rt->SetAnchoredPosition({at.x, kMenuRowY});
  }
  GameObject& video = p.ButtonObj("ShowRewardAd", &menu, {350, 0}, {180, 64}, "+1", &ads, {}, Tone::Green);
  {
    auto* rt = video.GetComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 0};
    rt->SetAnchoredPosition({350, kMenuRowY});
    video.GetChild(0)->GetComponent<engine::RectTransform>()->SetAnchoredPosition({8, 0});
    p.Box("Icon", &video, {-50, 0}, {44, 44}, UiParts::kWhite, kArtVideo);
    p.Box("CashIcon", &video, {52, 0}, {34, 34}, {0.3f, 0.75f, 0.5f, 1}, kArtCash);
  }
  auto& lift = menu.AddComponent<AdSizeSetting>();
  lift.gameManager = &central;
  lift.rectTransform = menu.GetComponent<engine::RectTransform>();

  // The zoom: the map content scales about the screen's middle; two held buttons side by
  // side under the left column of buttons, over the skyline and clear of the street. They
  // hang from the menu's top edge, which stays put when the banner lifts the menu's bottom.
  auto& touchs = central.AddComponent<MapZoom>();
  touchs.content = scene.Find("content");
  for (bool in : {true, false}) {
    GameObject& b = p.ButtonObj(in ? "ZoomIn" : "ZoomOut", &menu, {0, 0}, {56, 56}, "", nullptr);
    auto* rt = b.GetComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->SetAnchoredPosition({in ? 55.f : 130.f, -405});
    p.Box("Icon", &b, {0, 0}, {42, 42}, UiParts::kWhite, in ? kArtZoomIn : kArtZoomOut);
    if (in)
      b.AddComponent<ZoomIn>().gameManager = &central;
    else
      b.AddComponent<ZoomOut>().gameManager = &central;
  }

  // The store pages: from the settings panel, the review prompt and the update popup.
  auto& url = central.AddComponent<UrlGo>();
  gm.storeLink = &url;
  url.SetStore(options.storeHost, options.packageId, options.developerId);
  url.reviewMessage = gm.reviewMessage;
  url.db = db;
  GameObject* settingBox = gm.setting && gm.setting->childCount() > 0 ? gm.setting->GetChild(0) : nullptr;
  if (settingBox) {
    p.ButtonObj("OnClick1", settingBox, {-120, -130}, {210, 56}, "Rate us", &url, {}, Tone::Green);
    p.ButtonObj("OnClick2", settingBox, {120, -130}, {210, 56}, "More games", &url);
  }

  // The version: one label on the title screen, one in the settings panel.
  auto& check = central.AddComponent<CVersionCheckMgr>();
  check.url = options.versionUrl;
  check.isTestMode = options.versionTestMode;
  if (gm.title) {
    engine::Text& t = p.Label("_textVersion", gm.title, {520, -340}, {220, 30}, "", 20, UiParts::kWhite);
    t.align = engine::TextAlign::Right;
    check._textVersion = &t;
  }
  if (settingBox) check._textVersion2 = &p.Label("_textVersion2", settingBox, {0, -185}, {300, 30}, "", 20);
  // Wide enough for the offer's first line whole.
  GameObject& popup = p.Dialog("updatePopup", canvas, {720, 300});
  GameObject& box = *popup.GetChild(0);
  p.Label("UpdateText", &box, {0, 55}, {680, 130}, "A new version of Factory Town is out!\nUpdate now?", 30);
  p.ButtonObj("OnClick1_2", &box, {-120, -85}, {210, 60}, "Update", &url, "OnClick1", Tone::Green);
  p.ButtonObj("CloseUpdatePopup", &box, {120, -85}, {210, 60}, "Later", &check, {}, Tone::Red);
  popup.SetActive(false);
  check.updatePopup = &popup;

  // A balloon that rises from the title's top corner for ever, clear of every control: out
  // of sight within the first seconds, so the title is still once it has gone.
  if (gm.title) {
    GameObject& balloon = p.Box("balloon", gm.title, {-570, 250}, {64, 96}, {0.86f, 0.27f, 0.24f, 1}, kArtBalloon);
    balloon.AddComponent<AutoScroll>().content = &balloon;
  }

  // Messages and the network-loss panels stay above everything added here.
  for (GameObject* top : {gm.message, gm.networkPanel1, gm.networkPanel2})
    if (top && canvas && top->parent() == canvas) top->SetParent(canvas);
}
