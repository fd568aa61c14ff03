/*
 * Builds the market panels for orders, recipes, shop and calendar. Each builder adds its component
 * to the central object, lays out widgets whose presses go to that component, and then hands it
 * the panels, texts and neighbours it works with. The orders and the calendar make their own
 * dialogs and add an opening button to the menu, while the recipe book and the shop fill dialogs
 * the game manager already holds. Dialogs made here start hidden.
 */
#include "scene/TownPanels.h"

#include <fmt/format.h>

#include <string>

#include "core/Database.h"
#include "core/GameManager.h"
#include "core/ItemDatabase.h"
#include "engine/Engine.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"
#include "scene/Art.h"
#include "scene/UiParts.h"
#include "town/CashShop.h"
#include "town/Combination.h"
#include "town/DailyAward.h"
#include "town/Quest.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using Tone = UiParts::Tone;

const Color kCard{0.85f, 0.8f, 0.7f, 1};
const Color kWhite = UiParts::kWhite;

// The id is the index into the list; an id outside it gives an empty caption instead of reading
// past the end.
std::string ItemName(const ItemList& names, int id) {
  return id >= 0 && static_cast<std::size_t>(id) < names.size() ? names[static_cast<std::size_t>(id)].itemName : "";
}

// A dialog's content hangs from its child 0; a dialog without children serves as its own box.
GameObject& BoxOf(GameObject& dialog) {
  GameObject* box = dialog.GetChild(0);
  return box ? *box : dialog;
}

// Needed for dialogs built elsewhere at another size. A box of 1180 by 620 puts the close button
// at (556, 276).
void SetBoxSize(GameObject& dialog, Vec2 size) {
  if (auto* rt = BoxOf(dialog).GetComponent<engine::RectTransform>()) rt->SetSize(size);
  // The close button keeps to the top right corner.
  if (GameObject* x = BoxOf(dialog).FindChild("Closes"))
    if (auto* rt = x->GetComponent<engine::RectTransform>())
      rt->SetAnchoredPosition({size.x / 2 - 34, size.y / 2 - 34});
}

// A small dialog of one text and one or two buttons over the panels.
GameObject& Confirm(UiParts& p, const std::string& name, const std::string& text) {
  GameObject& d = p.Dialog(name, &p.Canvas(), {580, 280});
  // The text stays above the middle, since the callers put their buttons at y -80.
  p.Label("ConfirmText", &BoxOf(d), {0, 50}, {520, 120}, text, 30);
  d.SetActive(false);
  return d;
}

void BuildOrders(UiParts& p, GameObject& central, GameObject& menu) {
  auto& quest = central.AddComponent<Quest>();
  const Vec2 size{1080, 600};
  GameObject& panel = p.Dialog("quest", &p.Canvas(), size);
  GameObject& box = BoxOf(panel);
  p.Heading("QuestTitle", box, size, "Delivery orders");
  p.ButtonObj("Close", &box, {size.x / 2 - 34, size.y / 2 - 34}, {48, 48}, "X", &quest, {}, Tone::Red);
  // Orders count from 1 and the arrays from 0. Cards are 244 wide and 260 apart, so order 1 is
  // centred at -390, order 2 at -130, with 16 between them.
  for (int k = 1; k <= Quest::kOrders; ++k) {
    GameObject& card =
        p.Tinted(fmt::format("Order{}", k), &box, {-390 + 260 * float(k - 1), -30}, {244, 490}, kCard, kArtSlot);
    p.Label("OrderTitle", &card, {0, 212}, {220, 40}, fmt::format("Order {}", k), 28).bold = true;
    for (int j = 0; j < Quest::LineCount(k); ++j) {
      // pos starts at the order's first line and indexes images and texts1, while j is only the
      // row inside this card: row 0 lies at y 140, row 1 at 52.
      const auto pos = static_cast<std::size_t>(Quest::FirstLine(k) + j);
      const float y = 140 - 88 * float(j);
      GameObject& icon = p.Box(fmt::format("Goods{}", pos + 1), &card, {-45, y}, {70, 70}, kWhite);
      quest.images[pos] = &icon;
      p.Label("Times", &card, {16, y}, {30, 40}, "x", 24);
      quest.texts1[pos] = &p.Label(fmt::format("Amount{}", pos + 1), &card, {62, y}, {70, 44}, "0", 30);
      quest.texts1[pos]->bold = true;
    }
    p.Icon("CoinIcon", &card, {-70, -122}, 36, kArtCoin, {1, 0.8f, 0.1f, 1});
    quest.texts2[static_cast<std::size_t>(k - 1)] =
        &p.Label(fmt::format("Reward{}", k), &card, {20, -122}, {140, 40}, "0", 28);
    p.Icon("CashIcon", &card, {-70, -166}, 36, kArtCash, {0.3f, 0.75f, 0.5f, 1});
    // The cash reward comes from a constant table, so it is written once and Quest gets no pointer
    // to it, unlike the coin reward above.
    p.Label("CashReward", &card, {20, -166}, {140, 40},
            fmt::format("{}", Quest::kCash[static_cast<std::size_t>(k - 1)]), 28);
    // One Quest serves all the cards, so the order number reaches these two buttons only through
    // their names, such as "Receive1" and "Change1".
    p.ButtonObj(fmt::format("Receive{}", k), &card, {-58, -214}, {108, 50}, "Deliver", &quest, {}, Tone::Green);
    p.ButtonObj(fmt::format("Change{}", k), &card, {58, -214}, {108, 50}, "Replace", &quest);
  }
  panel.SetActive(false);
  quest.quest = &panel;

  GameObject& change = Confirm(p, "changeMessage", "Replace this order with a new one for 1 cash?");
  p.ButtonObj("OkChange", &BoxOf(change), {-110, -80}, {190, 60}, "Replace", &quest, {}, Tone::Green);
  p.ButtonObj("CloseMessage", &BoxOf(change), {110, -80}, {190, 60}, "Cancel", &quest, {}, Tone::Red);
  quest.changeMessage = &change;

  GameObject& short_ = Confirm(p, "notEnough", "The warehouse does not hold enough goods for this order.");
  GameObject& ok = p.ButtonObj("NotEnoughClose", &BoxOf(short_), {0, -80}, {180, 60}, "OK", nullptr, {}, Tone::Green);
  // The listener outlives this function, but short_ refers to the dialog itself, which also holds
  // the button, and not to a local object.
  ok.GetComponent<engine::Button>()->AddListener([&short_] { short_.SetActive(false); });
  quest.notEnough = &short_;
  // GameManager and ItemDatabase must already be on the central object, as both are dereferenced
  // here; the Database pointer is only stored.
  quest.message = central.GetComponent<GameManager>()->message;
  quest.db = central.GetComponent<Database>();
  quest.gm = central.GetComponent<GameManager>();
  // A pointer to the component's own list, so what the catalogue fills in at start is seen through
  // it.
  quest.itemdb = &central.GetComponent<ItemDatabase>()->items;

  // The menu's left column goes in steps of 70: the town level at 20, the laboratory at 90, the
  // calendar at 160 and the orders at 230.
  p.ButtonObj("Open", &menu, {-545, 230}, {170, 58}, "Orders", &quest);
}

void BuildRecipeBook(UiParts& p, GameObject& central, GameObject& book, const ItemList& names) {
  auto& combination = central.AddComponent<Combination>();
  const Vec2 size{1180, 620};
  SetBoxSize(book, size);
  GameObject& box = BoxOf(book);
  p.Heading("BookTitle", box, size, "Recipes");
  // Six buttons a row in a scroll view: eight rows, a little over five in sight.
  GameObject& view = p.Node("RecipeView", &box, {-205, -30}, {760, 520});
  view.AddComponent<engine::ScrollView>();
  GameObject& grid = p.Node("RecipeGrid", &view, {0, 0}, {760, 520});
  for (int id = 1; id <= ItemDatabase::kMaxId; ++id) {
    // Ids start at 1, hence the id - 1: id 8 gives column 1 of row 1, centred at (-186, 106).
    const int c = (id - 1) % 6, r = (id - 1) / 6;
    GameObject& b =
        p.PlainButton(fmt::format("Recipe ({})", id), &grid, {-310 + 124 * float(c), 206 - 100 * float(r)}, {118, 94});
    // One handler serves every recipe, so the pressed button goes along as the argument; its id is
    // written in its name.
    b.GetComponent<engine::Button>()->AddListener(combination, "Click", engine::CallArg{&b, {}});
    p.Icon("Icon", &b, {0, 19}, 48, nullptr, kWhite).GetComponent<engine::Image>()->sprite =
        p.resources().LoadSprite(ItemIconPath(id));
    // Room for two lines of the longest names.
    p.Label("Name", &b, {0, -26}, {114, 40}, ItemName(names, id), 12, kWhite).bold = true;
  }

  GameObject& card = p.Tinted("combinationPanel1", &box, {390, -30}, {350, 520}, kCard, kArtSlot);
  // The parts get a node of their own, so that their child indexes count from 0 whatever else the
  // card holds.
  GameObject& content = p.Node("Content", &card, {0, 0}, {350, 520});
  using CP = Combination::CardPart;
  // Built in the order of Combination::CardPart.
  p.Box("Product", &content, {0, 180}, {100, 100}, kWhite);  // kCardIcon
  for (int k = 0; k < 3; ++k) {                              // kCardIngredient1..3
    GameObject& slot =
        p.Box(fmt::format("Ingredient{}", k + 1), &content, {-105 + 105 * float(k), 0}, {72, 72}, kWhite);
    p.Label("Quantity", &slot, {0, -52}, {80, 30}, "", 26).bold = true;
  }
  p.Label("Needs", &content, {0, 72}, {300, 30}, "Made from", 22);         // kCardSpare
  // Lies over the row of ingredient slots, at the same height, and stays empty until a text is
  // set.
  p.Label("Label", &content, {0, 0}, {320, 70}, "", 28);                   // kCardLabel
  p.Label("Time", &content, {0, -120}, {320, 40}, "", 28);                 // kCardTime
  p.Label("ItemName", &content, {0, 112}, {320, 40}, "", 30).bold = true;  // kCardName
  // One product, three ingredients and four labels make eight. A part added to the enum stops the
  // build here until its widget is added too, but a changed order goes unnoticed, so keep both in
  // step.
  static_assert(CP::kCardParts == 8);
  // The book's own close button is the one way out; a tap on the card puts it away.
  card.AddComponent<engine::Button>().AddListener(combination, "Close");
  card.SetActive(false);
  combination.combinationPanel1 = &card;
  combination.itemdb = &central.GetComponent<ItemDatabase>()->items;
}

void BuildShop(UiParts& p, GameObject& central, GameManager& gm, const ItemList& names) {
  auto& shop = central.AddComponent<CashShop>();
  // Without a shop dialog the hint and the tabs are skipped, but the component and its
  // confirmation are still built.
  GameObject* shopBox = gm.cashShop ? &BoxOf(*gm.cashShop) : nullptr;
  if (shopBox) {
    // In the strip below the tabs' area, which no offer covers.
    GameObject& hint = p.Node("ShopHint", shopBox, {0, -285}, {600, 28});
    auto& t = hint.AddComponent<engine::Text>();
    t.text = "Choose coins or items above.";
    t.fontSize = 20;
    // Drawn before the two tabs.
    hint.SetParent(shopBox);
    // Attaching to the same parent again moves a child to the end, and later children are drawn on
    // top. The order becomes hint, coin tab, item tab, close button, so no tab covers the close
    // button.
    for (GameObject* tab : {gm.coinScroll, gm.itemScroll})
      if (tab) tab->SetParent(shopBox);
    if (GameObject* x = shopBox->FindChild("Closes")) x->SetParent(shopBox);
  }
  // Fills one offer's button. Heights are counted from its top and bottom edges so that both
  // button sizes work: 360 high with an icon of 140 puts the icon at y 90, the reward at -98 and
  // the price at -150. A nonzero coins value makes it a coin offer, otherwise itemId names the
  // reward.
  const auto offer = [&](int i, GameObject* tab, Vec2 centre, Vec2 size, float iconSize) {
    const CashShop::Offer& o = CashShop::kOfferTable[static_cast<std::size_t>(i)];
    GameObject& b = p.PlainButton(o.name, tab, centre, size, o.coins ? Tone::Blue : Tone::Green);
    b.GetComponent<engine::Button>()->AddListener(shop, "Click", engine::CallArg{&b, {}});
    GameObject& icon = p.Icon("Icon", &b, {0, size.y / 2 - 20 - iconSize / 2}, iconSize, nullptr, kWhite);
    // ItemIconPath returns a temporary string, so the pointer from c_str() holds only until this
    // statement ends; don't store it in a variable.
    icon.GetComponent<engine::Image>()->sprite =
        p.resources().LoadSprite(o.coins ? kArtCoin : ItemIconPath(o.itemId).c_str());
    const std::string gives = o.coins ? fmt::format("{} coins", o.coins) : ItemName(names, o.itemId);
    p.Label("Gives", &b, {0, -size.y / 2 + 82}, {size.x - 12, 50}, gives, o.coins ? 28 : 17, kWhite).bold = true;
    p.Icon("CashIcon", &b, {-26, -size.y / 2 + 30}, 30, kArtCash, {0.3f, 0.75f, 0.5f, 1});
    p.Label("Price", &b, {20, -size.y / 2 + 30}, {70, 34}, std::to_string(o.price), 26, kWhite).bold = true;
  };
  // The tab is chosen by index but the look by o.coins, so the table must keep its coin offers in
  // the first three places.
  for (int i = 0; i < 3; ++i)
    if (gm.coinScroll) offer(i, gm.coinScroll, {-280 + 280 * float(i), 0}, {240, 360}, 140);
  for (int i = 3; i < CashShop::kOffers; ++i) {
    // Five items go in the upper row and the rest in the lower, which starts half a step further
    // in so that four stand centred. Offer 9 has k 6, so column 1 of row 1, at (-85, -110).
    const int k = i - 3, c = k < 5 ? k : k - 5, r = k < 5 ? 0 : 1;
    const float x = r == 0 ? -340 + 170 * float(c) : -255 + 170 * float(c);
    if (gm.itemScroll) offer(i, gm.itemScroll, {x, 110 - 220 * float(r)}, {156, 206}, 70);
  }
  GameObject& confirm = Confirm(p, "buyMessage", "Buy this offer?");
  p.ButtonObj("Buy", &BoxOf(confirm), {-110, -80}, {190, 60}, "Buy", &shop, {}, Tone::Green);
  p.ButtonObj("Close", &BoxOf(confirm), {110, -80}, {190, 60}, "Cancel", &shop, {}, Tone::Red);
  shop.buyMessage = &confirm;
  shop.message = gm.message;
  shop.db = central.GetComponent<Database>();
  shop.gm = &gm;
}

void BuildCalendar(UiParts& p, GameObject& central, GameObject& menu, GameManager& gm) {
  auto& daily = central.AddComponent<DailyAward>();
  const Vec2 size{1000, 620};
  GameObject& panel = p.Dialog("dailyPanel", &p.Canvas(), size);
  GameObject& box = BoxOf(panel);
  p.Heading("DailyTitle", box, size, "Attendance");
  p.Label("DailyHint", &box, {0, 222}, {900, 30}, "One reward a day, in order.", 22);
  GameObject& days = p.Node("buttonPanel", &box, {0, -40}, {930, 500});
  for (int d = 0; d < DailyAward::kDays; ++d) {
    // A week to a row: day 9 has d 8, so column 1 of row 1, at (-264, 62).
    const int c = d % 7, r = d / 7;
    const DailyAward::Day& day = DailyAward::kTable[static_cast<std::size_t>(d)];
    GameObject& b = p.PlainButton(fmt::format("Day{}", d + 1), &days, {-396 + 132 * float(c), 186 - 124 * float(r)},
                                  {124, 116}, day.itemId ? Tone::Blue : Tone::Green);
    // Unlike the recipe and shop buttons, the button is not passed along, so no argument tells
    // Click which day was pressed.
    b.GetComponent<engine::Button>()->AddListener(daily, "Click");
    // Child 0: the reward, an icon with its amount; child 1: the taken mark.
    GameObject& reward = p.Icon("Reward", &b, {0, -4}, 56, nullptr, kWhite);
    // An itemId of 0 marks a day that pays cash, shown by the cash icon and a green button.
    reward.GetComponent<engine::Image>()->sprite =
        p.resources().LoadSprite(day.itemId ? ItemIconPath(day.itemId).c_str() : kArtCash);
    p.Label("Amount", &reward, {30, -30}, {60, 28}, fmt::format("x{}", day.amount), 22, kWhite).bold = true;
    GameObject& mark = p.Box("Taken", &b, {0, 0}, {124, 116}, {0.1f, 0.1f, 0.1f, 0.55f});
    p.Icon("Check", &mark, {0, 0}, 64, kArtCheck, {0.3f, 0.7f, 0.3f, 1});
    mark.SetActive(false);
    // Made after the mark, so the day stays readable above its dark shade and the reward and the
    // mark keep their places as children 0 and 1.
    p.Label("DayLabel", &b, {0, 44}, {120, 26}, fmt::format("Day {}", d + 1), 20, kWhite).bold = true;
  }
  p.CloseButton(box, size, daily);
  panel.SetActive(false);
  daily.buttonPanel = &days;
  daily.dailyPanel = &panel;
  daily.message = gm.message;
  daily.db = central.GetComponent<Database>();
  daily.gm = &gm;
  // The object's name differs from the method's, so "Open" is given separately.
  p.ButtonObj("Open_2", &menu, {-545, 160}, {170, 58}, "Calendar", &daily, "Open");
}

}  // namespace

// The central object must already carry the GameManager, which is dereferenced at once.
void BuildTownPanels(engine::Engine& engine, GameObject& central, GameObject& menu) {
  UiParts p(engine);
  GameManager& gm = *central.GetComponent<GameManager>();
  // The captions name the items as the catalogue's fixed table does at the default
  // settings; the catalogue component itself is built only at start.
  ItemDatabase names;
  // This table is gone when the function returns: builders may read captions from it but must not
  // keep a pointer to it. The recipe card therefore gets the list of the central object's
  // ItemDatabase.
  names.Build(1, 1, {}, nullptr);
  BuildOrders(p, central, menu);
  // With no recipe dialog to fill, the Combination component is not added either; the other panels
  // don't depend on it.
  if (gm.combinationPanel) BuildRecipeBook(p, central, *gm.combinationPanel, names.items);
  BuildShop(p, central, gm, names.items);
  BuildCalendar(p, central, menu, gm);
}
