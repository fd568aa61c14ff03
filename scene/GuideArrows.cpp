#include "scene/GuideArrows.h"

#include "engine/Widgets.h"
#include "scene/UiParts.h"
#include "town/Tutorial.h"

namespace {

using Side = Tutorial::Pointer::Side;

// What each step asks the player to use, and the side of it that is clear for the arrow.
struct GuideTarget {
  const char* path;
  Side side;
};
constexpr GuideTarget kTargets[Tutorial::kSteps] = {
    {"Factory1_1", Side::Above},                     // the first Wood site
    {"MainCanvas/factory/0/7", Side::Right},         // the make button
    {"MainCanvas/factory/0/4", Side::Left},          // the queue, at its running job
    {"MainCanvas/factory/0/5/6", Side::Left},        // the first finished unit
    {"MainCanvas/factory/0/1", Side::Right},         // the panel's close button
    {"WarehouseOpen", Side::Above},                  // the warehouse button
    {"Slot1.1", Side::Left},                         // the first cell, the Wood's
    {"MainCanvas/sell/0", Side::Right},              // the sell dialog
    {"MainCanvas/warehouse/0/Closes", Side::Right},  // the warehouse's close button
    {"Factory1_2", Side::Above},                     // an empty lot beside the first site
    {"MainCanvas/unlock/0/11", Side::Right},         // the offer's close button
    {nullptr, Side::Left},
};

constexpr engine::Vec2 kArrowSize{40, 40};
constexpr float kTipSize = 10;

}  // namespace

void AddGuideArrow(UiParts& parts, engine::GameObject& guide, Tutorial& tutorial, std::size_t index) {
  const GuideTarget& target = kTargets[index];
  if (!target.path) return;
  // The glyph points away from the side the arrow stands on; its tip is the end it points with.
  const char* glyph = "\u25B6";
  engine::Vec2 tip{kArrowSize.x / 2 - kTipSize / 2, 0};
  switch (target.side) {
    case Side::Left:
      break;
    case Side::Right:
      glyph = "\u25C0";
      tip = {-tip.x, 0};
      break;
    case Side::Above:
      glyph = "\u25BC";
      tip = {0, -tip.x};
      break;
    case Side::Below:
      glyph = "\u25B2";
      tip = {0, tip.x};
      break;
  }
  // Until its step shows, the arrow waits on the guide's left edge.
  engine::Text& arrow = parts.Label("Arrow", &guide, {-165, 0}, kArrowSize, glyph, 34, {0.95f, 0.45f, 0.1f, 1});
  arrow.bold = true;
  parts.Node("Tip", &arrow.gameObject(), tip, {kTipSize, kTipSize});
  Tutorial::Pointer& pointer = tutorial.pointers[index];
  pointer.arrow = &arrow.gameObject();
  pointer.targetPath = target.path;
  pointer.side = target.side;
}
