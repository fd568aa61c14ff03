#include "scene/FactoryScene.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/Database.h"
#include "core/GameManager.h"
#include "core/ItemDatabase.h"
#include "core/PanelParts.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "factory/FactorySite.h"
#include "scene/Art.h"
#include "scene/SiteArt.h"
#include "scene/TownScene.h"
#include "scene/UiParts.h"
#include "sites/SiteRows5to38.h"
#include "town/Tutorial.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

const Color kFrame{0.75f, 0.72f, 0.65f, 1};
const Color kInk{0.15f, 0.15f, 0.2f, 1};
const Color kWhite = UiParts::kWhite;
using Tone = UiParts::Tone;

// Where the buildings stand: the site rows run along the street of the town map (the
// town's layout places each product's group); the rows' heights (747, 728, the empty
// lot's 717.7) are local to this strip.
using TownLayout::kStreetY;
// Factory1_1 takes its built height from here.
constexpr float kFirstSiteY = 741.5f;

// A built site's sign across the building's front, its bottom edge just above the
// building's and its sides just inside the building's: a name goes on as few lines as fit,
// in type small enough for its longest word (bold glyphs run about 0.7 of the type size
// wide), with 2 px to spare each side for the type's rounding to whole pixels.
constexpr float kSignInset = 2;
struct SignLook {
  int fontSize;
  float height;
};
SignLook SignFor(const std::string& name, float signWidth) {
  constexpr float kGlyph = 0.7f;
  const float room = signWidth - 4;
  std::vector<std::size_t> words;
  for (std::size_t from = 0; from <= name.size();) {
    const std::size_t end = std::min(name.find(' ', from), name.size());
    words.push_back(end - from);
    from = end + 1;
  }
  const std::size_t longest = std::max<std::size_t>(*std::max_element(words.begin(), words.end()), 1);
  const int size = std::clamp(int(room / (kGlyph * float(longest))), 6, 14);
  const float perChar = kGlyph * float(size);
  int lines = 1;
  float line = 0;
  for (std::size_t w : words) {
    const float width = perChar * float(w);
    if (line > 0 && line + perChar + width > room) {
      ++lines;
      line = 0;
    }
    line += (line > 0 ? perChar : 0) + width;
  }
  return {size, lines == 1 ? 20.0f : std::ceil(float(size) * 1.2f) * float(lines) + 4};
}

// The production panel: its box holds the parts in the order of ProductionPart.
GameObject& ProductionPanel(UiParts& p, GameObject& canvas) {
  GameObject& panel = p.Dialog("factory", &canvas, {1040, 620}, true);
  GameObject& box = *panel.GetChild(0);
  using P = ProductionPart;
  p.Tinted(PartName(P::Header), &box, {0, 270}, {1040, 80}, {0.2f, 0.25f, 0.3f, 1}, kArtPanelDark);
  p.ButtonObj(PartName(P::Close), &box, {475, 270}, {56, 56}, "X", nullptr, {}, Tone::Red);
  p.Label(PartName(P::Title), &box, {0, 270}, {700, 60}, "", 34, kWhite);
  GameObject& bar = p.Tinted(PartName(P::Bar), &box, {170, 20}, {560, 28}, kFrame, kArtBarBack);
  bar.AddComponent<engine::Slider>();
  for (P group : {P::Queue, P::Output}) {
    const bool output = group == P::Output;
    GameObject& g = p.Node(PartName(group), &box, {170, output ? -150.0f : 160.0f}, {560, 100});
    for (int k = 0; k < 6; ++k)
      p.Tinted(fmt::format("Frame{}", k + 1), &g, {-237.5f + 95 * k, 0}, {84, 84}, kFrame, kArtSlot);
    for (int k = 0; k < 6; ++k) {
      const Vec2 at{-237.5f + 95 * k, 0};
      if (output) {
        GameObject& l = p.Box(fmt::format("Line{}F", k + 1), &g, at, {72, 72}, kWhite, kArtOutputLine);
        l.AddComponent<engine::Button>();
      } else {
        p.Box(fmt::format("Line{}", k + 1), &g, at, {72, 72}, kWhite, kArtQueueLine);
      }
    }
  }
  p.Label(PartName(P::Divider), &box, {170, -85}, {560, 30}, "Finished: tap to collect", 22, kInk);
  GameObject& make = p.Box(PartName(P::Make), &box, {-340, 130}, {130, 130}, kWhite);
  make.AddComponent<engine::Button>();
  p.Label("MakeText", &make, {0, -85}, {160, 36}, "Make", 26, kInk);
  p.Label(PartName(P::TimeText), &box, {170, 70}, {400, 44}, "", 30, kInk);
  for (P icon : {P::NeedIcon1, P::NeedIcon2, P::NeedIcon3}) {
    const float k = float(static_cast<std::size_t>(icon) - static_cast<std::size_t>(P::NeedIcon1));
    // The ingredient's name below its count.
    GameObject& need = p.Box(PartName(icon), &box, {-430.0f + 90 * k, -90}, {64, 64}, kWhite);
    p.Label("NeedName", &need, {0, -92}, {88, 22}, "", 15, kInk);
  }
  p.Label(PartName(P::NeedsLabel), &box, {-340, -30}, {260, 36}, "Needs per unit", 22, kInk);
  for (P count : {P::NeedCount1, P::NeedCount2, P::NeedCount3}) {
    const float k = float(static_cast<std::size_t>(count) - static_cast<std::size_t>(P::NeedCount1));
    p.Label(PartName(count), &box, {-430.0f + 90 * k, -145}, {80, 34}, "", 24, kInk);
  }
  // Skipping spends cash, which the game marks green; the price is the button's caption.
  GameObject& skip = p.PlainButton(PartName(P::TimeSkip), &box, {170, -240}, {260, 60}, Tone::Green);
  p.Label("cashText_2", &skip, {0, 0}, {260, 60}, "", 26, kWhite).bold = true;
  panel.SetActive(false);
  return panel;
}

// The build offer: its box holds the parts in the order of OfferPart.
GameObject& BuildOffer(UiParts& p, GameObject& canvas) {
  GameObject& panel = p.Dialog("unlock", &canvas, {660, 440}, true);
  GameObject& box = *panel.GetChild(0);
  using P = OfferPart;
  p.Tinted(PartName(P::Header), &box, {0, 185}, {660, 70}, {0.2f, 0.25f, 0.3f, 1}, kArtPanelDark);
  // The site names its factory here; the longest names fit on one line.
  p.Label(PartName(P::Title), &box, {0, 185}, {620, 56}, "Build this factory", 25, kWhite);
  p.Label(PartName(P::CostLabel), &box, {0, 10}, {600, 36}, "Cost", 24, kInk);
  p.Box(PartName(P::Image), &box, {0, 95}, {96, 96}, kWhite);
  for (int k = 0; k < 3; ++k)
    p.Box(PartName(P(static_cast<std::size_t>(P::CostIcon1) + std::size_t(k))), &box, {-180.0f + 180 * k, -45},
          {65, 65}, kWhite);
  for (int k = 0; k < 3; ++k)
    p.Label(PartName(P(static_cast<std::size_t>(P::CostCount1) + std::size_t(k))), &box, {-180.0f + 180 * k, -100},
            {150, 36}, "", 28, kInk);
  p.ButtonObj(PartName(P::Build), &box, {-120, -170}, {200, 60}, "Build", nullptr, {}, Tone::Green);
  p.ButtonObj(PartName(P::Cancel), &box, {120, -170}, {200, 60}, "Cancel", nullptr, {}, Tone::Red);
  panel.SetActive(false);
  return panel;
}

// The canvas in layers, bottom to top: the town; the pop-up panels, among which the one
// opened last lies on top; the flying coin and the tutorial's guides, above the panels
// they talk about; then the title screen, which covers the guides while it shows, with
// the update offer, the messages, the quit question and the network-loss panels, which
// may open over it.
void RaiseOverPanels(GameObject& canvas, const GameObject& central) {
  static const std::set<std::string> top = {"title",      "updatePopup",   "fullMessage",   "itemNotEnough", "message",
                                            "endMessage", "networkPanel1", "networkPanel2", "exit"};
  std::vector<GameObject*> above, over;
  bool panels = false;
  for (auto& child : canvas.children()) {
    if (top.count(child->name)) {
      over.push_back(child.get());
    } else if (child->popup) {
      panels = true;
    } else if (panels) {
      above.push_back(child.get());
    }
  }
  if (const auto* tutorial = central.GetComponent<Tutorial>())
    for (GameObject* guide : tutorial->tutorials)
      if (guide && guide->parent() == &canvas && std::find(above.begin(), above.end(), guide) == above.end())
        above.push_back(guide);
  for (GameObject* o : above) o->SetParent(&canvas);
  for (GameObject* o : over) {
    o->popup = true;
    o->SetParent(&canvas);
  }
}

}  // namespace

void BuildFactoryScene(engine::Engine& engine, GameObject& central, GameObject& townMap) {
  BuildFactoryScene(engine, central, townMap, AllSiteRows());
}

void BuildFactoryScene(engine::Engine& engine, GameObject& central, GameObject& townMap,
                       const std::vector<FactorySiteConfig>& rows) {
  engine::Scene& scene = engine.scene();
  UiParts p(engine);
  GameObject& canvas = p.Canvas();
  GameObject* factory = scene.Find("factory");
  GameObject* unlock = scene.Find("unlock");
  if (!factory) factory = &ProductionPanel(p, canvas);
  if (!unlock) unlock = &BuildOffer(p, canvas);
  RaiseOverPanels(canvas, central);
  // What every site works with, on the central object.
  auto* db = central.GetComponent<Database>();
  auto* gm = central.GetComponent<GameManager>();
  auto* timeManager = central.GetComponent<TimeManager>();

  GameObject* street = townMap.FindChild("FactorySites");
  if (!street) {
    street = &p.Node("FactorySites", &townMap, {0, 0}, {0, 0});
    street->localPosition = {0, kStreetY, 0};
  }
  for (const FactorySiteConfig& row : rows) {
    GameObject& group = TownGroup(engine, *street, row.makeitem);
    // The late products' plants are bigger and stand where the scene puts them.
    const bool big = row.makeitem >= 24;
    const float builtY = row.makeitem == 1 ? kFirstSiteY : TownLayout::kTallSiteY;
    const std::string art = SiteArtPath(row.makeitem);
    const Vec2 size{big ? 80.0f : 72.0f, big ? 110.0f : 96.0f};
    GameObject& building = p.Box(row.className, &group, {0, 0}, size, kWhite,
                                 engine.resources.LoadSprite(art) ? art.c_str()
                                 : row.tallFromScene              ? kArtFactoryTall
                                                                  : kArtFactory);
    building.AddComponent<engine::Button>();
    building.localPosition = {TownLayout::OffsetInGroup(row.makeitem, row.copy),
                              row.tallFromScene ? builtY : FactorySite::kEmptyLotY, 0};
    // The building's parts in the order of BuildingPart. The sign on the front names the
    // product once the site starts and shows when built.
    const float edge = size.y / 2 + 8;
    const float signWidth = size.x - 2 * kSignInset;
    const SignLook look = SignFor(ItemDatabase::Name(row.makeitem), signWidth);
    engine::Text& sign = p.Label(PartName(BuildingPart::Sign), &building, {0, 24 - size.y / 2 + look.height / 2},
                                 {signWidth, look.height}, "", look.fontSize, kInk);
    p.Look(sign.gameObject(), kArtPanel, UiParts::kPanel);
    sign.bold = true;
    GameObject& bar = p.Tinted(PartName(BuildingPart::Bar), &building, {0, edge}, {64, 10}, kFrame, kArtBarFill);
    bar.AddComponent<engine::Slider>();
    GameObject& smoke = p.Node(PartName(BuildingPart::Smoke), &building, {14, edge + 4}, {24, 40});
    smoke.AddComponent<engine::ParticleEmitter>();
    // The badge of finished units waiting to be collected, with their number.
    GameObject& badge = p.Box(PartName(BuildingPart::Badge), &building, {size.x / 2 - 2, size.y / 2 - 8}, {30, 30},
                              {0.9f, 0.25f, 0.2f, 1}, kArtButtonRed);
    p.Label("BadgeCount", &badge, {0, 0}, {30, 30}, "", 16, kWhite).bold = true;
    badge.SetActive(false);

    auto& site = central.AddComponent<FactorySite>(row);
    site.factory = factory;
    site.unlock = unlock;
    site.buttonImage = &building;
    site.lotSize = kLotArtSize;
    site.db = db;
    site.gm = gm;
    site.timeManager = timeManager;
    if (row.closingSite) site.endMessage = scene.Find("endMessage");
  }
}

void BuildFactorySites(engine::Engine& engine, GameObject& central) {
  BuildSoundScene(engine, central);
  BuildFactoryScene(engine, central, FindOrCreateTownMap(engine));
}
