#include "scene/TownScene.h"

#include <string>

#include "core/Database.h"
#include "core/GameManager.h"
#include "core/Inventory.h"
#include "core/ItemDatabase.h"
#include "core/Slot.h"
#include "engine/Engine.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"
#include "factory/FactorySite.h"
#include "scene/Art.h"
#include "scene/FactoryScene.h"
#include "scene/GuideArrows.h"
#include "scene/TownBuildings.h"
#include "scene/TownPanels.h"
#include "scene/UiParts.h"
#include "town/Coin.h"
#include "town/LeaderboardPanel.h"
#include "town/MinusButton.h"
#include "town/PlusButton.h"
#include "town/Sell.h"
#include "town/Sells.h"
#include "town/Tutorial.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

const Color kGuide{1.0f, 0.97f, 0.75f, 1};

const Color kCell{0.8f, 0.74f, 0.62f, 1};
using Tone = UiParts::Tone;

}  // namespace

namespace TownLayout {

std::string GroupName(int group) {
  return group == kTownCentre ? std::string("TownCentre") : "Sites" + std::to_string(group);
}

std::string SignText(int group) {
  return group == kTownCentre ? std::string("Town centre") : ItemDatabase::Name(group);
}

}  // namespace TownLayout

GameObject& TownGroup(engine::Engine& engine, GameObject& street, int group) {
  const std::string name = TownLayout::GroupName(group);
  if (GameObject* g = street.FindChild(name)) return *g;
  UiParts p(engine);
  GameObject* found = nullptr;
  for (int g : TownLayout::kStreetOrder) {
    const float width = TownLayout::GroupWidth(g);
    GameObject& node = p.Node(TownLayout::GroupName(g), &street, {TownLayout::GroupX(g), 0}, {0, 0});
    // Everything a group draws: its sign below the road, its buildings, their bars and
    // the smoke that rises from them.
    node.AddComponent<engine::DrawBounds>().bounds = {-width / 2 - 20, 590, width / 2 + 20, 980};
    // The sign lies between the road and the bottom button row; its name starts at the
    // sign's left end, so a group that runs past the screen's edge keeps its name in view.
    GameObject& sign = p.Tinted("Sign", &node, {0, TownLayout::kSignY}, {width - 16, TownLayout::kSignHeight},
                                {1, 1, 1, 1}, kArtPanelDark);
    // A long name on a narrow sign goes smaller, on two lines that take the sign's height.
    const std::string text = TownLayout::SignText(g);
    const int size = static_cast<float>(text.size()) * 10.5f <= width - 28 ? 17 : 13;
    engine::Text& label =
        p.Label("SignText", &sign, {0, 0}, {width - 28, TownLayout::kSignHeight}, text, size, UiParts::kWhite);
    label.bold = true;
    label.align = engine::TextAlign::Left;
    if (g == TownLayout::kTownCentre)
      for (int k = 1; k <= TownLayout::kCopies[0]; ++k)
        p.Box("Lot" + std::to_string(k), &node, {TownLayout::OffsetInGroup(g, k), FactorySite::kEmptyLotY}, {80, 96},
              {1, 1, 1, 1}, kArtRoadTile);
    if (g == group) found = &node;
  }
  return *found;
}

Tutorial& BuildTownScene(engine::Engine& engine, GameObject& central) {
  engine::Scene& scene = engine.scene();
  UiParts p(engine);
  auto& gm = *central.GetComponent<GameManager>();
  GameObject* canvas = scene.Find("MainCanvas");

  // Templates sit under a hidden holder: their own components never run, their
  // copies (made active) do.
  GameObject& templates = scene.CreateObject("Templates");
  templates.SetActive(false);

  // The warehouse cell: child 0 the icon (hidden until the cell shows an item), whose
  // child 0 holds the count text as its child 0.
  GameObject& cell = p.Tinted("Slot", &templates, {0, 0}, {100, 100}, kCell, kArtSlot);
  cell.AddComponent<engine::Button>();
  cell.AddComponent<Slot>();
  cell.AddComponent<Sell>();
  GameObject& icon = p.Box("Icon", &cell, {0, 0}, {0, 0}, {1, 1, 1, 1});
  // The icon keeps to the upper part of the cell, and the count to the strip below it,
  // inside the cell whatever size the grid gives it: both are laid out in parts of the
  // cell, so the next row never covers a count.
  constexpr Vec2 kIconMin{0.23f, 0.38f}, kIconMax{0.77f, 0.92f};
  constexpr Vec2 kCountMin{0.06f, 0.0f}, kCountMax{0.94f, kIconMin.y};
  auto& iconRect = *icon.GetComponent<engine::RectTransform>();
  iconRect.anchorMin = kIconMin;
  iconRect.anchorMax = kIconMax;
  iconRect.offsetMin = iconRect.offsetMax = {0, 0};
  icon.SetActive(false);
  // The count's holder hangs from the icon (the game finds the text as its child 0 of
  // child 0), so the strip is given in parts of the icon.
  auto inIcon = [&](Vec2 inCell) {
    return Vec2{(inCell.x - kIconMin.x) / (kIconMax.x - kIconMin.x),
                (inCell.y - kIconMin.y) / (kIconMax.y - kIconMin.y)};
  };
  GameObject& holder = scene.CreateObject("CountHolder", &icon);
  auto& holderRect = holder.AddComponent<engine::RectTransform>();
  holderRect.anchorMin = inIcon(kCountMin);
  holderRect.anchorMax = inIcon(kCountMax);
  engine::Text& count = p.Label("Count", &holder, {0, 0}, {0, 0}, "", 17);
  count.align = engine::TextAlign::Right;
  auto& countRect = *count.gameObject().GetComponent<engine::RectTransform>();
  countRect.anchorMin = {0, 0};
  countRect.anchorMax = {1, 1};
  countRect.offsetMin = countRect.offsetMax = {0, 0};

  auto& inventory = central.AddComponent<Inventory>();
  inventory.slot = &cell;
  if (gm.warehouse) {
    GameObject* box = gm.warehouse->GetChild(0);
    // Ten rows of five square cells fit the warehouse window; a larger stored grid runs
    // on below the panel's bottom edge, and the view scrolls it.
    GameObject& view = p.Node("InventoryView", box ? box : gm.warehouse, {0, -25}, {275, 550});
    view.AddComponent<engine::ScrollView>();
    GameObject& grid = p.Node("InventoryGrid", &view, {0, 0}, {275, 550});
    inventory.inventory = &grid;
  }

  // The sell dialog's content.
  auto& sells = central.AddComponent<Sells>();
  sells.db = central.GetComponent<Database>();
  sells.gm = &gm;
  sells.sell = gm.sell;
  sells.inventory = inventory.inventory;
  if (gm.sell) {
    GameObject* box = gm.sell->GetChild(0) ? gm.sell->GetChild(0) : gm.sell;
    sells.sellTitle = &p.Label("SellTitle", box, {0, 160}, {480, 40}, "Sell", 28);
    sells.sellTitle->bold = true;
    p.Box("SellImage", box, {0, 90}, {96, 96}, {1, 1, 1, 1});
    sells.sellsText = &p.Label("sellsText", box, {0, 10}, {200, 50}, "1/1", 30);
    for (int i = 0; i < 2; ++i) {
      const bool plus = i == 0;
      GameObject& b = p.ButtonObj(plus ? "PlusButton" : "MinusButton", box, {plus ? 150.f : -150.f, 10}, {70, 70},
                                  plus ? "+" : "-", nullptr, {}, plus ? Tone::Green : Tone::Red);
      if (plus) {
        auto& h = b.AddComponent<PlusButton>();
        h.gameManager = &central;
      } else {
        auto& h = b.AddComponent<MinusButton>();
        h.gameManager = &central;
      }
    }
    p.Box("PriceCoin", box, {-60, -60}, {40, 40}, {1, 0.8f, 0.1f, 1}, kArtCoin);
    sells.priceText = &p.Label("priceText", box, {20, -60}, {140, 44}, " 0", 30);
    sells.unitPriceText = &p.Label("unitPriceText", box, {0, -93}, {300, 24}, "", 20);
    p.ButtonObj("Selling", box, {-100, -140}, {170, 60}, "Sell", &sells, {}, Tone::Green);
    p.ButtonObj("Cancel", box, {100, -140}, {170, 60}, "Cancel", &sells, {}, Tone::Red);
  }
  // The flying coins start here and are drawn above the dialog, which closes as the
  // coin leaves.
  GameObject& coin = scene.CreateObject("coin", canvas);
  coin.AddComponent<engine::RectTransform>().SetAnchoredPosition({-60, -60});
  coin.SetActive(false);
  sells.coin = &coin;
  GameObject& moveCoin = p.Box("MoveCoin", &templates, {0, 0}, {80, 80}, {1, 0.8f, 0.1f, 1}, kArtCoin);
  moveCoin.AddComponent<Coin>();
  sells.moveCoin = &moveCoin;

  // Leaderboards in a panel of ours.
  p.ButtonObj("RankButtonClick", gm.main ? gm.main : canvas, {150, -318}, {180, 64}, "Ranking", &gm);
  auto& boards = central.AddComponent<LeaderboardPanel>();
  // A dialog like the others: it dims the town and keeps taps from it.
  GameObject& board = p.Dialog("leaderboard", canvas, {900, 560}, true);
  GameObject& boardBox = *board.GetChild(0);
  p.Label("BoardTitle", &boardBox, {0, 240}, {500, 50}, "Leaderboards", 32);
  for (int i = 0; i < 3; ++i) {
    engine::Text& t =
        p.Label("Board" + std::to_string(i + 1), &boardBox, {-280.f + 280.f * i, -10}, {270, 420}, "", 22);
    boards.boardTexts[i] = &t;
  }
  p.ButtonObj("Close", &boardBox, {410, 240}, {50, 50}, "X", &boards, {}, Tone::Red);
  board.SetActive(false);
  boards.panel = &board;
  boards.gm = &gm;

  // The town buildings, the orders, recipes, shop and calendar, under the guides.
  GameObject& menu = gm.main ? *gm.main : *canvas;
  BuildTownBuildings(engine, central, FindOrCreateTownMap(engine), menu);
  BuildTownPanels(engine, central, menu);

  // The guide panels, on the right, clear of the dialogs in the middle and of every
  // part a step talks about.
  auto& tutorial = central.AddComponent<Tutorial>();
  tutorial.db = central.GetComponent<Database>();
  tutorial.gm = &gm;
  tutorial.warehouse = gm.warehouse;
  tutorial.sell = gm.sell;
  for (int i = 0; i < Tutorial::kSteps; ++i) {
    // The last guide is taller, downwards: its button goes below its words.
    const bool last = i == Tutorial::kSteps - 1;
    const float extra = last ? 40 : 0;
    GameObject& guide = p.Tinted("tutorial" + std::to_string(i + 1), canvas, {490, 120 - extra / 2}, {290, 230 + extra},
                                 kGuide, kArtPanel);
    p.Label("GuideStep", &guide, {0, 90 + extra / 2}, {270, 30}, "Step " + std::to_string(i + 1) + " of 12", 20);
    engine::Text& t = p.Label("GuideText", &guide, {0, extra / 2}, {270, 150}, Tutorial::kGuideTexts[i], 21);
    t.color = {0.15f, 0.12f, 0.08f, 1};
    if (last)
      p.ButtonObj("TutorialFinal", &guide, {0, -85 - extra / 2}, {200, 50}, "Let's go!", &tutorial, {}, Tone::Green);
    AddGuideArrow(p, guide, tutorial, static_cast<std::size_t>(i));
    guide.SetActive(false);
    tutorial.tutorials[static_cast<std::size_t>(i)] = &guide;
  }
  // The title screen covers the guides while it shows; messages and the network-loss
  // panels stay above everything added here.
  for (GameObject* top : {gm.title, gm.message, gm.networkPanel1, gm.networkPanel2})
    if (top && top->parent() == canvas) top->SetParent(canvas);
  return tutorial;
}
