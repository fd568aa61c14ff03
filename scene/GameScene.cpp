#include "scene/GameScene.h"

#include <fmt/format.h>

#include "core/Database.h"
#include "core/GameManager.h"
#include "core/ItemDatabase.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "scene/TownScene.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

const Color kPanel{0.93f, 0.9f, 0.82f, 1};
const Color kDim{0, 0, 0, 0.55f};
const Color kButton{0.33f, 0.55f, 0.85f, 1};

// The scene's building blocks; each makes one named object under `parent`.
class Builder {
 public:
  explicit Builder(engine::Scene& scene) : scene_(scene) {}

  GameObject& Box(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size, Color colour) {
    GameObject& o = scene_.CreateObject(name, parent);
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.SetSize(size);
    rt.SetAnchoredPosition(centre);
    o.AddComponent<engine::Image>().color = colour;
    return o;
  }
  // A panel that fills its parent.
  GameObject& Fill(const std::string& name, GameObject* parent, Color colour) {
    GameObject& o = scene_.CreateObject(name, parent);
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    o.AddComponent<engine::Image>().color = colour;
    return o;
  }
  engine::Text& Label(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size, std::string text,
                      int fontSize = 28) {
    GameObject& o = scene_.CreateObject(name, parent);
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.SetSize(size);
    rt.SetAnchoredPosition(centre);
    auto& t = o.AddComponent<engine::Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    return t;
  }
  // A button with a caption; bound to `operation` of `target` when given.
  GameObject& ButtonObj(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size, std::string caption,
                        engine::Component* target = nullptr, const std::string& operation = {}) {
    GameObject& o = Box(name, parent, centre, size, kButton);
    auto& b = o.AddComponent<engine::Button>();
    if (target) b.AddListener(*target, operation.empty() ? name : operation);
    auto& t = Label("Text", &o, {0, 0}, size, std::move(caption), 26);
    t.color = {1, 1, 1, 1};
    return o;
  }
  // A modal dialog: a dim backdrop with a box; the box is child 0.
  GameObject& Dialog(const std::string& name, GameObject* parent, Vec2 size) {
    GameObject& backdrop = Fill(name, parent, kDim);
    Box("Box", &backdrop, {0, 0}, size, kPanel);
    return backdrop;
  }
  // A message panel: its first child's first child is the text a refusal writes.
  GameObject& MessagePanel(const std::string& name, GameObject* parent, GameManager& gm) {
    GameObject& panel = Dialog(name, parent, {520, 240});
    GameObject& box = *panel.GetChild(0);
    Label("MessageText", &box, {0, 30}, {480, 120}, "");
    ButtonObj("Closes", &box, {0, -80}, {160, 56}, "OK", &gm);
    return panel;
  }

 private:
  engine::Scene& scene_;
};

}  // namespace

GameObject& BuildGameScene(engine::Engine& engine, const GameSceneOptions& options) {
  engine::Scene& scene = engine.scene();
  // Every start reads what the game manager restores; the catalogue feeds the grid and
  // the sites; the orders refresh the grid.
  scene.DeclareStartOrder({"GameManager", "ItemDatabase", "Inventory", "Sells", "FactorySite", "Quest"});
  Builder b(scene);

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

  if (!scene.Find("BgmManager")) gm.bgmManager = &scene.CreateObject("BgmManager");
  if (!scene.Find("SfxManager")) gm.sfxManager = &scene.CreateObject("SfxManager");

  GameObject& canvas = scene.CreateObject("MainCanvas");
  canvas.AddComponent<engine::RectTransform>().anchorMax = {1, 1};
  canvas.GetComponent<engine::RectTransform>()->anchorMin = {0, 0};

  // The main game screen: a top bar with the counters, the menu buttons at the bottom.
  GameObject& main = b.Fill("main", &canvas, {0.55f, 0.75f, 0.5f, 1});
  gm.main = &main;
  GameObject& bar = b.Box("TopBar", &main, {0, 325}, {1280, 70}, {0.2f, 0.25f, 0.3f, 0.9f});
  b.Box("CoinIcon", &bar, {250, 0}, {40, 40}, {1, 0.8f, 0.1f, 1});
  gm.moneyText = &b.Label("moneyText", &bar, {360, 0}, {160, 50}, "0 ");
  b.Box("CashIcon", &bar, {470, 0}, {40, 40}, {0.5f, 0.3f, 0.9f, 1});
  gm.cashText = &b.Label("cashText", &bar, {560, 0}, {140, 50}, "0 ");
  for (auto* t : {gm.moneyText, gm.cashText}) t->color = {1, 1, 1, 1};
  gm.warehouseSizeText = &b.Label("warehouseSizeText", &bar, {-500, 0}, {200, 50}, "0 / 0");
  b.ButtonObj("WarehouseOpen", &main, {-450, -320}, {180, 64}, "Warehouse", &gm);
  b.ButtonObj("CashShopOpen", &main, {-250, -320}, {180, 64}, "Shop", &gm);
  b.ButtonObj("CombinationOpen", &main, {-50, -320}, {180, 64}, "Recipes", &gm);
  b.ButtonObj("SettingClick", &main, {550, -320}, {140, 64}, "Settings", &gm);

  // The title screen over it.
  GameObject& title = b.Fill("title", &canvas, {0.25f, 0.45f, 0.7f, 1});
  gm.title = &title;
  b.Label("TitleText", &title, {0, 120}, {900, 140}, "<size=72>Factory Town</size>", 72).color = {1, 1, 1, 1};
  b.ButtonObj("StartClick", &title, {0, -120}, {260, 80}, "Start", &gm);

  // The pop-up panels; step 10 of the start hides most of them.
  GameObject& warehouse = b.Dialog("warehouse", &canvas, {640, 600});
  gm.warehouse = &warehouse;
  gm.warehouseSizeText1 = &b.Label("warehouseSizeText1", warehouse.GetChild(0), {0, 270}, {300, 40}, "0 / 0");
  b.ButtonObj("ExpendShop", warehouse.GetChild(0), {200, 270}, {160, 44}, "Expand", &gm);
  b.ButtonObj("Closes", warehouse.GetChild(0), {290, 270}, {44, 44}, "X", &gm);

  gm.setting = &b.Dialog("setting", &canvas, {520, 420});
  b.ButtonObj("Closes", gm.setting->GetChild(0), {230, 180}, {44, 44}, "X", &gm);
  gm.sell = &b.Dialog("sell", &canvas, {520, 380});

  gm.fullMessage = &b.Dialog("fullMessage", &canvas, {520, 240});
  b.Label("FullText", gm.fullMessage->GetChild(0), {0, 40}, {480, 80}, "The warehouse is full");
  b.ButtonObj("ExpendShop", gm.fullMessage->GetChild(0), {-100, -70}, {180, 56}, "Expand", &gm);
  b.ButtonObj("Closes", gm.fullMessage->GetChild(0), {100, -70}, {160, 56}, "OK", &gm);

  gm.reviewMessage = &b.Dialog("reviewMessage", &canvas, {560, 280});
  b.Label("ReviewText", gm.reviewMessage->GetChild(0), {0, 50}, {520, 120},
          "Enjoying Factory Town?\nRate it and get 5 cash!");
  b.ButtonObj("UpdateButtonClick", gm.reviewMessage->GetChild(0), {0, -80}, {200, 56}, "Rate", &gm);
  gm.reviewMessage->SetActive(false);

  // The warehouse shop: its first child holds the title and the two expansion buttons
  // (children 1 and 2), which stop responding at the maximum size.
  GameObject& shop = b.Dialog("warehouseShop", &canvas, {640, 420});
  gm.warehouseShop = &shop;
  GameObject& shopBox = *shop.GetChild(0);
  b.Label("ShopTitle", &shopBox, {0, 160}, {400, 50}, "Warehouse");
  GameObject& coinButton = b.ButtonObj("ExpandMoneyReal", &shopBox, {-150, 0}, {240, 180}, "", &gm);
  GameObject& cashButton = b.ButtonObj("ExpandCashReal", &shopBox, {150, 0}, {240, 180}, "", &gm);
  gm.moneyExpandText = coinButton.GetChild(0)->GetComponent<engine::Text>();
  gm.cashExpandText = cashButton.GetChild(0)->GetComponent<engine::Text>();
  gm.warehouseSizeText2 = &b.Label("warehouseSizeText2", &shopBox, {-150, -140}, {240, 40}, "0 / 0");
  gm.warehouseSizeText3 = &b.Label("warehouseSizeText3", &shopBox, {150, -140}, {240, 40}, "0 / 0");
  b.ButtonObj("Closes", &shopBox, {290, 180}, {44, 44}, "X", &gm);
  shop.SetActive(false);

  gm.warehouseExpandMoney = &b.Dialog("warehouseExpandMoney", &canvas, {520, 260});
  gm.warehouseSizeText4 = &b.Label("warehouseSizeText4", gm.warehouseExpandMoney->GetChild(0), {0, 60}, {300, 40}, "");
  b.ButtonObj("ExpendingMoney", gm.warehouseExpandMoney->GetChild(0), {-100, -70}, {180, 56}, "Buy", &gm);
  b.ButtonObj("Closes", gm.warehouseExpandMoney->GetChild(0), {100, -70}, {160, 56}, "Cancel", &gm);
  gm.warehouseExpandMoney->SetActive(false);
  gm.warehouseExpandCash = &b.Dialog("warehouseExpandCash", &canvas, {520, 260});
  gm.warehouseSizeText5 = &b.Label("warehouseSizeText5", gm.warehouseExpandCash->GetChild(0), {0, 60}, {300, 40}, "");
  b.ButtonObj("ExpendingCash", gm.warehouseExpandCash->GetChild(0), {-100, -70}, {180, 56}, "Buy", &gm);
  b.ButtonObj("Closes", gm.warehouseExpandCash->GetChild(0), {100, -70}, {160, 56}, "Cancel", &gm);

  gm.itemNotEnough = &b.MessagePanel("itemNotEnough", &canvas, gm);
  gm.itemNotEnough->GetChild(0)->GetChild(0)->GetComponent<engine::Text>()->text = "Not enough materials";
  gm.itemNotEnough->SetActive(false);
  gm.combinationPanel = &b.Dialog("combinationPanel", &canvas, {900, 600});
  b.ButtonObj("Closes", gm.combinationPanel->GetChild(0), {420, 270}, {44, 44}, "X", &gm);
  gm.combinationPanel->SetActive(false);

  GameObject& cashShop = b.Dialog("cashShop", &canvas, {900, 600});
  gm.cashShop = &cashShop;
  b.ButtonObj("CoinOpen", cashShop.GetChild(0), {-120, 250}, {200, 56}, "Coins", &gm);
  b.ButtonObj("ItemOpen", cashShop.GetChild(0), {120, 250}, {200, 56}, "Items", &gm);
  b.ButtonObj("Closes", cashShop.GetChild(0), {420, 270}, {44, 44}, "X", &gm);
  gm.coinScroll = &b.Box("coinScroll", cashShop.GetChild(0), {0, -40}, {860, 480}, kPanel);
  gm.itemScroll = &b.Box("itemScroll", cashShop.GetChild(0), {0, -40}, {860, 480}, kPanel);

  gm.endMessage = &b.Dialog("endMessage", &canvas, {640, 320});
  b.Label("EndText", gm.endMessage->GetChild(0), {0, 40}, {600, 160},
          "Your first computer is built!\nThe town thanks you.");
  b.ButtonObj("Closes", gm.endMessage->GetChild(0), {0, -110}, {160, 56}, "OK", &gm);

  gm.exit = &b.Dialog("exit", &canvas, {520, 240});
  b.Label("ExitText", gm.exit->GetChild(0), {0, 50}, {480, 80}, "Quit the game?");
  b.ButtonObj("RealClose", gm.exit->GetChild(0), {-100, -60}, {160, 56}, "Quit", &gm);
  b.ButtonObj("RealCloseCancel", gm.exit->GetChild(0), {100, -60}, {160, 56}, "Cancel", &gm);

  // Messages and the network-loss panels stand above everything else.
  gm.message = &b.MessagePanel("message", &canvas, gm);
  clock.message = gm.message;
  for (const char* name : {"networkPanel1", "networkPanel2"}) {
    GameObject& panel = b.Dialog(name, &canvas, {600, 280});
    b.Label("NetworkText", panel.GetChild(0), {0, 50}, {560, 120},
            "The connection to the time server was lost.\nPlease check your network.");
    b.ButtonObj(std::string("ConnectionButtonClick") + (name[12] == '2' ? "_2" : ""), panel.GetChild(0), {0, -80},
                {200, 56}, "Quit", &gm, "ConnectionButtonClick");
    (name[12] == '1' ? gm.networkPanel1 : gm.networkPanel2) = &panel;
  }
  BuildTownScene(engine, central);
  return central;
}
