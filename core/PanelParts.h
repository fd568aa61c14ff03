#pragma once

// The parts of the shared panels, by name.
//
// A panel that the game fills in is built by scene/ as an object whose parts are its
// children in one fixed order (for a dialog, the children of its box, the dialog's
// child 0). That order is declared once, here: an enum of the parts, ending in `kCount`,
// and a PartsOf<> entry with the name of each part's object. scene/ builds the parts in
// enum order under those names (PartName); the game resolves them once at start
// (PanelParts::Resolve), which logs every part that is missing or is not the object the
// enum expects there, and leaves it empty so that its step is skipped. The enum values
// are the child indices that headless paths use ("factory/0/7" is the production panel's
// Make button), so they never change: a new part goes at the end, before `kCount`.
//
// A new panel is declared the same way: its enum and its PartsOf<> entry here, the
// builder in scene/ naming each part with PartName, and a PanelParts<> member resolved
// in the start step of the component that fills the panel in.

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Log.h"

// The production panel "factory" (under its box), shared by every factory site.
enum class ProductionPart : std::size_t {
  Header,
  Close,
  Title,
  Bar,
  Queue,   // six frames, then the six queue lines (kFirstLine)
  Output,  // six frames, then the six output lines
  Divider,
  Make,
  TimeText,
  NeedIcon1,
  NeedIcon2,
  NeedIcon3,
  NeedsLabel,
  NeedCount1,
  NeedCount2,
  NeedCount3,
  TimeSkip,  // its child 0 is the price caption
  kCount
};
// The first line in the queue and output groups, after their six frames.
inline constexpr std::size_t kFirstLine = 6;

// The build offer "unlock" (under its box), shared by every factory site.
enum class OfferPart : std::size_t {
  Header,
  Title,
  CostLabel,
  Image,
  CostIcon1,
  CostIcon2,
  CostIcon3,
  CostCount1,
  CostCount2,
  CostCount3,
  Build,
  Cancel,
  kCount
};

// A message dialog (under its box): "message", "itemNotEnough".
enum class MessagePart : std::size_t { Text, Ok, kCount };

// The warehouse shop "warehouseShop" (under its box).
enum class ShopPart : std::size_t { Title, ExpandMoney, ExpandCash, MoneySize, CashSize, Close, kCount };

// A factory site's building on the town map (its own children).
enum class BuildingPart : std::size_t { Sign, Bar, Smoke, kCount };

template <class Part>
struct PartsOf;

template <>
struct PartsOf<ProductionPart> {
  static constexpr const char* kPanel = "production panel";
  static constexpr std::array<std::string_view, 17> kNames = {
      "Header",  "Close",      "FactoryTitle", "slider",     "Queue",     "Output",
      "Divider", "Item",       "timetext",     "nItemImg1",  "nItemImg2", "nItemImg3",
      "Needs",   "need1Count", "need2Count",   "need3Count", "TimeSkip"};
};

template <>
struct PartsOf<OfferPart> {
  static constexpr const char* kPanel = "build offer";
  static constexpr std::array<std::string_view, 12> kNames = {"Header",    "UnlockTitle", "CostText", "unlockImg",
                                                              "Cost1",     "Cost2",       "Cost3",    "CostText1",
                                                              "CostText2", "CostText3",   "Builder",  "Close_2"};
};

template <>
struct PartsOf<MessagePart> {
  static constexpr const char* kPanel = "message panel";
  static constexpr std::array<std::string_view, 2> kNames = {"MessageText", "Closes"};
};

template <>
struct PartsOf<ShopPart> {
  static constexpr const char* kPanel = "warehouse shop";
  static constexpr std::array<std::string_view, 6> kNames = {
      "ShopTitle", "ExpandMoneyReal", "ExpandCashReal", "warehouseSizeText2", "warehouseSizeText3", "Closes"};
};

template <>
struct PartsOf<BuildingPart> {
  static constexpr const char* kPanel = "site building";
  static constexpr std::array<std::string_view, 3> kNames = {"Sign", "slider_1", "Smoke"};
};

// The name scene/ gives the part's object.
template <class Part>
inline std::string PartName(Part p) {
  return std::string(PartsOf<Part>::kNames[static_cast<std::size_t>(p)]);
}

// A panel's parts, looked up once.
template <class Part>
class PanelParts {
 public:
  static constexpr std::size_t kCount = static_cast<std::size_t>(Part::kCount);
  static_assert(PartsOf<Part>::kNames.size() == kCount, "one name a part");

  // Looks the parts up among the children of `holder` (a dialog's box); `who` names the
  // component that asks, for the log. A part whose child is missing or has another name
  // is logged and stays empty. False when any part is missing (or there is no holder).
  bool Resolve(engine::GameObject* holder, std::string_view who) {
    parts_.fill(nullptr);
    const char* panel = PartsOf<Part>::kPanel;
    if (!holder) {
      engine::Log::Warning(fmt::format("{}: no {} in the scene", who, panel));
      return false;
    }
    bool all = true;
    for (std::size_t i = 0; i < kCount; ++i) {
      const std::string_view want = PartsOf<Part>::kNames[i];
      engine::GameObject* o = holder->GetChild(i);
      if (o && o->name == want) {
        parts_[i] = o;
        continue;
      }
      all = false;
      engine::Log::Warning(
          o ? fmt::format("{}: {} '{}': child {} is '{}', not the part '{}'; left out", who, panel, holder->name, i,
                          o->name, want)
            : fmt::format("{}: {} '{}' has no part '{}' (child {}); left out", who, panel, holder->name, want, i));
    }
    return all;
  }

  engine::GameObject* operator[](Part p) const { return parts_[static_cast<std::size_t>(p)]; }
  // The part's component of kind T, or nullptr.
  template <class T>
  T* Get(Part p) const {
    engine::GameObject* o = (*this)[p];
    return o ? o->GetComponent<T>() : nullptr;
  }

 private:
  std::array<engine::GameObject*, kCount> parts_{};
};

// Writes `text` into a message dialog's text part and shows the dialog. Without the
// dialog nothing happens; without its text part (logged when it was resolved) the
// dialog still shows.
void ShowMessagePanel(engine::GameObject* panel, const PanelParts<MessagePart>& parts, std::string text);
