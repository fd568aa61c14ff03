#include "scene/GameScene.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/Database.h"
#include "core/GameManager.h"
#include "core/ItemDatabase.h"
#include "core/PanelParts.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "scene/Art.h"
#include "scene/DeviceScene.h"
#include "scene/TownScene.h"
#include "scene/UiParts.h"
#include "services/MapScroll.h"
#include "town/ScoreCounter.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

using Tone = UiParts::Tone;
const Color kPanel = UiParts::kPanel;

// The street of the town map: road tiles in a row at the spacing and height the factory
// sites' buildings use; a site's empty lot (drawn above the street) lines up with its tile.
// They start one tile before the first site, so the road runs on to the map's left edge,
// which the view never passes.
constexpr float kLotSpacing = 80;
constexpr float kStreetFirstX = TownLayout::SiteX(TownLayout::kStreetOrder[0], 1) - kLotSpacing;
constexpr float kLotY = -162.3f;
constexpr Vec2 kLotSize{80, 96};
// Tiles under the whole street of the town's layout, with some room to spare.
constexpr float kMapMargin = 120;
constexpr int kLots = static_cast<int>((TownLayout::StreetEnd() + kMapMargin - kStreetFirstX) / kLotSpacing) + 2;
constexpr float kCanvasWidth = 1280;
constexpr float kMapWidth =
    (kStreetFirstX + kLotSpacing * (kLots - 1) + kLotSize.x / 2 + kMapMargin) + kCanvasWidth / 2;
// The long strips are cut into chunks that the front end skips while off screen.
constexpr int kTilesPerChunk = 16;

GameObject& Chunk(UiParts& b, GameObject& parent, float x0, float x1, float y0, float y1) {
  GameObject& chunk = b.Node("Chunk", &parent, {0, 0}, {0, 0});
  chunk.AddComponent<engine::DrawBounds>().bounds = {x0, y0, x1, y1};
  return chunk;
}

// The town map: a street on a meadow under the sky, with the town's skyline
// behind, wider than the canvas and scrolled by dragging (MapScroll). Its child "townMap" is the
// canvas-wide stretch at the street's start where the buildings of the town are placed.
// It lies in "content", the canvas-sized node that the zoom scales about the middle of
// the screen at the street's height.
GameObject& TownMap(UiParts& b, GameObject& main) {
  // The sky and the ground are bands of flat colour (the sky's gradient in steps of one
  // colour level, too fine to see): stretched across the whole map, a picture would cost
  // the software renderer most of a frame; flat fills cost next to nothing.
  GameObject& content = b.Node("content", &main, {0, 0}, {kCanvasWidth, 720});
  content.GetComponent<engine::RectTransform>()->pivot = {0.5f, (kLotY + 360) / 720};
  GameObject& map = b.Box("TownMap", &content, {kMapWidth / 2 - kCanvasWidth / 2, 0}, {kMapWidth, 720},
                          {120 / 255.f, 190 / 255.f, 240 / 255.f, 1});
  constexpr int kSkyBands = 60;
  for (int i = 0; i < kSkyBands; ++i) {
    const float f = 0.85f + 0.25f * (float(i) + 0.5f) / kSkyBands;
    const float h = 720.0f / kSkyBands;
    b.Box("Sky", &map, {0, 360 - h * (float(i) + 0.5f)}, {kMapWidth, h + 1},
          {std::min(1.0f, f * 120 / 255), std::min(1.0f, f * 190 / 255), std::min(1.0f, f * 240 / 255), 1});
  }
  map.AddComponent<MapScroll>();
  GameObject& skyline = b.Node("Skyline", &map, {0, 0}, {kMapWidth, 720});
  // Far houses, hazy blue, in an uneven row.
  const char* far[] = {"Building/house", "Building/hall", "Building/factoryTall", "Building/house",
                       "Building/laboratory"};
  GameObject* farChunk = nullptr;
  for (int i = 0; float(i) * 170 < kMapWidth; ++i) {
    const float s = 70 + float((i * 37) % 40);
    const float x = -kMapWidth / 2 + 60 + float(i) * 170;
    if (i % 8 == 0) farChunk = &Chunk(b, skyline, x - 120, x + 8 * 170 + 120, -120, 120);
    GameObject& h = b.Node("Far", farChunk, {x, -66 + s / 2}, {s, s});
    b.Look(h, far[i % 5], {0, 0, 0, 0}, {0.7f, 0.8f, 0.95f, 0.55f});
  }
  // Grass with a lighter edge on top, as the ground strips elsewhere.
  const Color grass{100 / 255.f, 170 / 255.f, 80 / 255.f, 1}, edge{130 / 255.f, 200 / 255.f, 100 / 255.f, 1};
  GameObject& hills = b.Box("Hills", &map, {0, -80}, {kMapWidth, 40}, grass);
  b.Box("Edge", &hills, {0, 17.5f}, {kMapWidth, 5}, edge);
  GameObject& meadow = b.Box("Meadow", &map, {0, -230}, {kMapWidth, 260}, grass);
  b.Box("Edge", &meadow, {0, 114}, {kMapWidth, 32}, edge);
  // The street's x runs from the centre of the canvas-wide stretch at the map's left end.
  GameObject& street = b.Node("Street", &map, {-kMapWidth / 2 + kCanvasWidth / 2, 0}, {kCanvasWidth, 720});
  GameObject* tiles = nullptr;
  for (int k = 0; k < kLots; ++k) {
    const float x = kStreetFirstX + kLotSpacing * float(k);
    if (k % kTilesPerChunk == 0)
      tiles =
          &Chunk(b, street, x - kLotSpacing, x + kLotSpacing * kTilesPerChunk, kLotY - kLotSize.y, kLotY + kLotSize.y);
    b.Box("Lot", tiles, {x, kLotY}, kLotSize, {0.45f, 0.45f, 0.48f, 1}, kArtStreet);
  }
  GameObject& town = b.Node("townMap", &map, {0, 0}, {0, 0});
  auto& rt = *town.GetComponent<engine::RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {kCanvasWidth / kMapWidth, 1};
  rt.offsetMin = rt.offsetMax = {0, 0};
  // Ground below the canvas's bottom and sky above its top, which come into view when the
  // map is zoomed out.
  b.Box("Underground", &map, {0, -360 - 400}, {kMapWidth, 800}, grass);
  b.Box("Heaven", &map, {0, 360 + 400}, {kMapWidth, 800}, {0.405f, 0.641f, 0.81f, 1});  // the top sky band
  return map;
}

// Town buildings along the bottom of the title screen.
void TitleStreet(UiParts& b, GameObject& title) {
  b.Box("TitleGround", &title, {0, -320}, {1280, 80}, {0.4f, 0.66f, 0.32f, 1}, "UI/ground");
  const char* row[] = {"Building/house",       "Building/factory",    "Building/hall",    "Building/factoryTall",
                       "Building/house",       "Building/laboratory", "Building/factory", "Building/house",
                       "Building/factoryTall", "Building/hall"};
  for (int i = 0; i < 10; ++i) {
    const float s = i % 3 == 1 ? 150 : 125;
    b.Box("TitleBuilding", &title, {-585 + float(i) * 130, -280 + s / 2}, {s, s}, {0, 0, 0, 0}, row[i]);
  }
}

}  // namespace

GameObject& BuildGameScene(engine::Engine& engine, const GameSceneOptions& options) {
  engine::Scene& scene = engine.scene();
  // Every start reads what the game manager restores; the catalogue feeds the grid and
  // the sites; the orders refresh the grid; the calendar reads the restored stock.
  scene.DeclareStartOrder({"GameManager", "ItemDatabase", "Inventory", "Sells", "FactorySite", "Quest", "DailyAward"});
  // The game manager's creation loads the save, which the ads' creation reads.
  scene.DeclareCreationOrder({"GameManager", "Ads"});
  UiParts b(engine);

  GameObject& central = scene.CreateObject("GameManager");
  // Component order is creation order: the save is loaded before anything reads it.
  auto& gm = central.AddComponent<GameManager>();
  auto& db = central.AddComponent<Database>();
  central.AddComponent<ItemDatabase>().db = &db;
  auto& clock = central.AddComponent<TimeManager>();
  gm.db = &db;
  gm.leaderBoardId1 = options.leaderBoardId1;
  gm.leaderBoardId2 = options.leaderBoardId2;
  gm.leaderBoardId3 = options.leaderBoardId3;
  clock.gameManager = &central;
  clock.db = &db;
  clock.clockUrl = options.clockUrl;
  clock.requestTimeout = options.clockTimeoutSeconds;

  // The sound managers' objects; their components come with the sites' sounds.
  if (!scene.Find("BgmManager")) scene.CreateObject("BgmManager");
  if (!scene.Find("SfxManager")) scene.CreateObject("SfxManager");

  GameObject& canvas = b.Canvas();

  // The main game screen: the town map behind a top bar with the counters (warehouse
  // fill, coins, cash) and the menu buttons along the bottom.
  GameObject& main = b.Fill("main", &canvas, {0.55f, 0.78f, 0.95f, 1});
  gm.main = &main;
  TownMap(b, main);
  GameObject& bar = b.Box("TopBar", &main, {0, 326}, {1280, 68}, {0.1f, 0.12f, 0.18f, 0.55f});
  // Coins and cash stand at the top right, where a sale's flying coin lands.
  b.Icon("CashIcon", &bar, {150, 0}, 48, kArtCash, {0.3f, 0.75f, 0.5f, 1});
  gm.cashText = &b.Counter("cashText", &bar, {260, 0}, 160);
  b.Icon("CoinIcon", &bar, {378, 0}, 48, kArtCoin, {1, 0.8f, 0.1f, 1});
  gm.moneyText = &b.Counter("moneyText", &bar, {510, 0}, 200);
  gm.warehouseSizeText = &b.Counter("warehouseSizeText", &bar, {-500, 0}, 170);
  // The warehouse counter comes last in the bar, so its icon is its child, drawn after the pill.
  b.Icon("WarehouseIcon", &gm.warehouseSizeText->gameObject(), {-112, 0}, 48, kArtWarehouse, {0.8f, 0.35f, 0.25f, 1});
  // The score that each collected Computer raises, beside the warehouse counter.
  b.Icon("ScoreIcon", &bar, {-358, 0}, 44, kArtStar, {1, 0.85f, 0.2f, 1});
  auto& score = central.AddComponent<ScoreCounter>();
  score.db = &db;
  score.text = &b.Counter("scoreText", &bar, {-255, 0}, 150);
  b.ButtonObj("WarehouseOpen", &main, {-450, -318}, {180, 64}, "Warehouse", &gm);
  b.ButtonObj("CashShopOpen", &main, {-250, -318}, {180, 64}, "Shop", &gm);
  b.ButtonObj("CombinationOpen", &main, {-50, -318}, {180, 64}, "Recipes", &gm);
  b.ButtonObj("SettingClick", &main, {550, -318}, {160, 64}, "Settings", &gm);

  // The title screen over it.
  GameObject& title = b.Fill("title", &canvas, {0.25f, 0.45f, 0.7f, 1}, "UI/sky");
  gm.title = &title;
  engine::Text& name = b.Label("TitleText", &title, {0, 150}, {1000, 160}, "<size=104>Factory Town</size>", 104,
                               {0.12f, 0.2f, 0.42f, 1});
  name.bold = true;
  b.ButtonObj("StartClick", &title, {0, -40}, {300, 96}, "Start", &gm, {}, Tone::Green);
  TitleStreet(b, title);

  // The pop-up panels; the game manager hides most of them when it starts.
  const Vec2 warehouseSize{640, 640};
  GameObject& warehouse = b.Dialog("warehouse", &canvas, warehouseSize);
  gm.warehouse = &warehouse;
  GameObject& whBox = *warehouse.GetChild(0);
  gm.warehouseSizeText1 = &b.Label("warehouseSizeText1", &whBox, {-150, 278}, {240, 44}, "0 / 0", 30);
  gm.warehouseSizeText1->bold = true;
  b.ButtonObj("ExpendShop", &whBox, {150, 278}, {170, 50}, "Expand", &gm, {}, Tone::Green);
  b.CloseButton(whBox, warehouseSize, gm);

  const Vec2 settingSize{520, 420};
  gm.setting = &b.Dialog("setting", &canvas, settingSize);
  b.CloseButton(*gm.setting->GetChild(0), settingSize, gm);
  gm.sell = &b.Dialog("sell", &canvas, {520, 380});

  gm.fullMessage = &b.Dialog("fullMessage", &canvas, {560, 260});
  b.Label("FullText", gm.fullMessage->GetChild(0), {0, 45}, {500, 90}, "The warehouse is full", 30);
  b.ButtonObj("ExpendShop", gm.fullMessage->GetChild(0), {-110, -75}, {190, 60}, "Expand", &gm, {}, Tone::Green);
  b.ButtonObj("Closes", gm.fullMessage->GetChild(0), {110, -75}, {170, 60}, "OK", &gm);

  gm.reviewMessage = &b.Dialog("reviewMessage", &canvas, {580, 300});
  b.Label("ReviewText", gm.reviewMessage->GetChild(0), {0, 55}, {540, 130},
          "Enjoying Factory Town?\nRate it and get 5 cash!");
  b.ButtonObj("UpdateButtonClick", gm.reviewMessage->GetChild(0), {0, -85}, {210, 60}, "Rate", &gm, {}, Tone::Green);
  gm.reviewMessage->SetActive(false);

  // The warehouse shop: its first child holds the title and the two expansion buttons
  // (children 1 and 2), which stop responding at the maximum size.
  const Vec2 shopSize{660, 440};
  GameObject& shop = b.Dialog("warehouseShop", &canvas, shopSize);
  gm.warehouseShop = &shop;
  GameObject& shopBox = *shop.GetChild(0);
  // Its parts in the order of ShopPart.
  b.Heading(PartName(ShopPart::Title), shopBox, shopSize, "Warehouse");
  GameObject& coinButton =
      b.ButtonObj(PartName(ShopPart::ExpandMoney), &shopBox, {-150, 10}, {250, 190}, "", &gm, "ExpandMoneyReal");
  GameObject& cashButton = b.ButtonObj(PartName(ShopPart::ExpandCash), &shopBox, {150, 10}, {250, 190}, "", &gm,
                                       "ExpandCashReal", Tone::Green);
  gm.moneyExpandText = coinButton.GetChild(0)->GetComponent<engine::Text>();
  gm.cashExpandText = cashButton.GetChild(0)->GetComponent<engine::Text>();
  gm.warehouseSizeText2 = &b.Label(PartName(ShopPart::MoneySize), &shopBox, {-150, -140}, {250, 40}, "0 / 0");
  gm.warehouseSizeText3 = &b.Label(PartName(ShopPart::CashSize), &shopBox, {150, -140}, {250, 40}, "0 / 0");
  b.CloseButton(shopBox, shopSize, gm);
  shop.SetActive(false);

  for (bool cash : {false, true}) {
    GameObject& panel = b.Dialog(cash ? "warehouseExpandCash" : "warehouseExpandMoney", &canvas, {560, 280});
    engine::Text& size =
        b.Label(cash ? "warehouseSizeText5" : "warehouseSizeText4", panel.GetChild(0), {0, 60}, {500, 60}, "", 30);
    b.ButtonObj(cash ? "ExpendingCash" : "ExpendingMoney", panel.GetChild(0), {-110, -80}, {190, 60}, "Buy", &gm, {},
                Tone::Green);
    b.ButtonObj("Closes", panel.GetChild(0), {110, -80}, {170, 60}, "Cancel", &gm, {}, Tone::Red);
    (cash ? gm.warehouseExpandCash : gm.warehouseExpandMoney) = &panel;
    (cash ? gm.warehouseSizeText5 : gm.warehouseSizeText4) = &size;
  }
  gm.warehouseExpandMoney->SetActive(false);

  gm.itemNotEnough = &b.MessagePanel("itemNotEnough", &canvas, gm);
  gm.itemNotEnough->GetChild(0)->GetChild(0)->GetComponent<engine::Text>()->text = "Not enough materials";
  gm.itemNotEnough->SetActive(false);
  const Vec2 bigSize{920, 600};
  gm.combinationPanel = &b.Dialog("combinationPanel", &canvas, bigSize);
  b.CloseButton(*gm.combinationPanel->GetChild(0), bigSize, gm);
  gm.combinationPanel->SetActive(false);

  GameObject& cashShop = b.Dialog("cashShop", &canvas, bigSize);
  gm.cashShop = &cashShop;
  b.ButtonObj("CoinOpen", cashShop.GetChild(0), {-120, 250}, {210, 56}, "Coins", &gm);
  b.ButtonObj("ItemOpen", cashShop.GetChild(0), {120, 250}, {210, 56}, "Items", &gm);
  b.CloseButton(*cashShop.GetChild(0), bigSize, gm);
  gm.coinScroll = &b.Box("coinScroll", cashShop.GetChild(0), {0, -35}, {860, 470}, kPanel, "UI/slot");
  gm.itemScroll = &b.Box("itemScroll", cashShop.GetChild(0), {0, -35}, {860, 470}, kPanel, "UI/slot");

  // The closing message, shown once, when the first Computer leaves the Computer site. Its text
  // takes four lines (a title and three of the smaller type) between the star and the score.
  gm.endMessage = &b.Dialog("endMessage", &canvas, {700, 380});
  b.Icon("EndStar", gm.endMessage->GetChild(0), {0, 135}, 64, kArtStar, {1, 0.85f, 0.2f, 1});
  b.Label("EndText", gm.endMessage->GetChild(0), {0, 36}, {660, 128},
          "The town's first Computer is finished!\n<size=24>From wood and stone to a working machine: "
          "every Computer you make from now on adds 100 to your score.</size>",
          32);
  auto& endScore = central.AddComponent<ScoreCounter>();
  endScore.db = &db;
  endScore.prefix = "Score: ";
  endScore.text = &b.Label("EndScore", gm.endMessage->GetChild(0), {0, -55}, {400, 44}, "", 30);
  endScore.text->bold = true;
  b.ButtonObj("Closes", gm.endMessage->GetChild(0), {0, -135}, {180, 60}, "OK", &gm, {}, Tone::Green);

  gm.exit = &b.Dialog("exit", &canvas, {560, 260});
  b.Label("ExitText", gm.exit->GetChild(0), {0, 50}, {500, 90}, "Quit the game?", 32);
  b.ButtonObj("RealClose", gm.exit->GetChild(0), {-110, -70}, {180, 60}, "Quit", &gm, {}, Tone::Red);
  b.ButtonObj("RealCloseCancel", gm.exit->GetChild(0), {110, -70}, {180, 60}, "Cancel", &gm);

  // Messages and the network-loss panels stand above everything else.
  gm.message = &b.MessagePanel("message", &canvas, gm);
  clock.message = gm.message;
  for (const char* name : {"networkPanel1", "networkPanel2"}) {
    GameObject& panel = b.Dialog(name, &canvas, {620, 300});
    b.Label("NetworkText", panel.GetChild(0), {0, 50}, {580, 130},
            "The connection to the time server was lost.\nPlease check your network.");
    b.ButtonObj(std::string("ConnectionButtonClick") + (name[12] == '2' ? "_2" : ""), panel.GetChild(0), {0, -85},
                {210, 60}, "Quit", &gm, "ConnectionButtonClick", Tone::Red);
    (name[12] == '1' ? gm.networkPanel1 : gm.networkPanel2) = &panel;
  }
  BuildTownScene(engine, central);
  BuildDeviceScene(engine, central, options);
  return central;
}
