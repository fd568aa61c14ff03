/*
 * Draws a building picture for each product's factory sites and registers the results as sprites.
 * A table indexed by product id gives an industry and two colours; the industry picks one of ten
 * fixed drawings, the colours tint it, and the product's short label goes on a board over the
 * finished building. The drawings are built from overlapping shapes, so later calls cover earlier
 * ones and their order is part of the picture. The same table also answers which industry a
 * product belongs to, so both uses stay in step.
 */
#include "scene/SiteArt.h"

#include <array>

#include "scene/Art.h"
#include "scene/ArtCanvas.h"

namespace {

// The order counts: SiteIndustry hands these values out as plain numbers, kSawmill as 0 up to
// kDrafting as 9, which fits kIndustries = 10 in the header. A new industry needs that constant
// raised and its own case in Draw, which has no default and would otherwise leave just the sign on
// the canvas.
enum Industry {
  kSawmill,
  kQuarry,
  kKiln,
  kMine,
  kSmelter,
  kWorkshop,
  kChemical,
  kRefinery,
  kCleanRoom,
  kDrafting,
};

// `wall` is also shaded darker or lighter for parts such as posts, stacks and tank lids, so two
// colours are enough for a whole building. `accent` goes to what the industry shows off: the ore,
// the hot metal, the gear.
struct Look {
  Industry industry;
  std::uint32_t wall;
  std::uint32_t accent;
};

// By product id; entry 0 unused.
const std::array<Look, kSiteArtProducts + 1> kLooks = {{
    {kSawmill, 0, 0},
    {kSawmill, Rgba(150, 105, 60), Rgba(110, 70, 35)},      // 1 Wood
    {kQuarry, Rgba(170, 170, 165), Rgba(120, 120, 118)},    // 2 Stone
    {kKiln, Rgba(190, 120, 80), Rgba(250, 150, 40)},        // 3 Fire
    {kSawmill, Rgba(210, 170, 110), Rgba(170, 120, 60)},    // 4 Plywood
    {kMine, Rgba(150, 110, 100), Rgba(170, 90, 70)},        // 5 Iron Ore
    {kMine, Rgba(160, 120, 90), Rgba(60, 170, 150)},        // 6 Copper Ore
    {kSmelter, Rgba(120, 125, 135), Rgba(240, 120, 50)},    // 7 Iron
    {kSmelter, Rgba(190, 120, 80), Rgba(240, 150, 60)},     // 8 Copper
    {kWorkshop, Rgba(200, 140, 100), Rgba(190, 110, 60)},   // 9 Copper Nail
    {kWorkshop, Rgba(150, 160, 175), Rgba(100, 110, 130)},  // 10 Iron Sawtooth
    {kChemical, Rgba(210, 215, 225), Rgba(170, 200, 90)},   // 11 lithium
    {kChemical, Rgba(200, 210, 200), Rgba(80, 160, 80)},    // 12 Battery
    {kWorkshop, Rgba(130, 110, 100), Rgba(90, 80, 80)},     // 13 Rebar
    {kMine, Rgba(150, 150, 160), Rgba(200, 205, 215)},      // 14 Silver Ore
    {kMine, Rgba(160, 140, 100), Rgba(240, 200, 60)},       // 15 Gold Ore
    {kSmelter, Rgba(170, 175, 185), Rgba(220, 225, 235)},   // 16 Silver
    {kSmelter, Rgba(180, 160, 110), Rgba(250, 210, 70)},    // 17 Gold
    {kCleanRoom, Rgba(220, 225, 235), Rgba(90, 120, 200)},  // 18 Semiconductor
    {kWorkshop, Rgba(210, 160, 120), Rgba(200, 120, 70)},   // 19 Copper Screw
    {kRefinery, Rgba(90, 90, 100), Rgba(60, 60, 70)},       // 20 Petroleum
    {kRefinery, Rgba(230, 230, 235), Rgba(90, 160, 230)},   // 21 Plastic
    {kSawmill, Rgba(180, 130, 80), Rgba(120, 90, 60)},      // 22 Reinforced Plywood
    {kKiln, Rgba(180, 80, 60), Rgba(140, 50, 40)},          // 23 Brick
    {kWorkshop, Rgba(160, 165, 170), Rgba(110, 115, 125)},  // 24 Iron Screw
    {kSmelter, Rgba(150, 160, 150), Rgba(150, 200, 150)},   // 25 Nickel
    {kSmelter, Rgba(80, 90, 110), Rgba(120, 180, 230)},     // 26 Specialty Steel
    {kChemical, Rgba(60, 70, 80), Rgba(250, 200, 60)},      // 27 High Capacity Battery
    {kCleanRoom, Rgba(40, 60, 60), Rgba(60, 200, 120)},     // 28 Semiconductor Chip
    {kWorkshop, Rgba(170, 150, 120), Rgba(210, 170, 60)},   // 29 Gear
    {kRefinery, Rgba(90, 110, 90), Rgba(150, 190, 120)},    // 30 Prepreg
    {kWorkshop, Rgba(200, 70, 60), Rgba(90, 90, 100)},      // 31 Tool
    {kCleanRoom, Rgba(70, 80, 100), Rgba(120, 220, 250)},   // 32 CPU
    {kCleanRoom, Rgba(60, 100, 80), Rgba(90, 230, 140)},    // 33 RAM
    {kCleanRoom, Rgba(90, 70, 110), Rgba(200, 140, 250)},   // 34 SSD
    {kCleanRoom, Rgba(235, 235, 240), Rgba(60, 90, 180)},   // 35 Computer
    {kDrafting, Rgba(70, 110, 190), Rgba(230, 235, 250)},   // 36 Factory Design Drawings1
    {kDrafting, Rgba(90, 80, 170), Rgba(230, 235, 250)},    // 37 Factory Design Drawings2
    {kDrafting, Rgba(60, 60, 120), Rgba(230, 235, 250)},    // 38 Factory Design Drawings3
}};

// These do not come from the table, so panes, doors and pipes keep the same colours whatever the
// product.
constexpr std::uint32_t kWindow = Rgba(250, 220, 120);
constexpr std::uint32_t kGlass = Rgba(170, 220, 250);
constexpr std::uint32_t kDark = Rgba(60, 60, 70);

// Every look stands on the bottom edge of its canvas; `h` is its height.
void Draw(ArtCanvas& c, const Look& l, float h) {
  // y grows downward, so `base - n` lies n pixels above the ground line. Nothing scales with `h`:
  // at h = 128 base is 126 and a wall 56 high starts at y = 70; at h = 160 base is 158 and the
  // same wall starts at y = 102, which leaves 32 more rows free above the building.
  const float base = h - 2;
  switch (l.industry) {
    case kSawmill: {  // an open timber hall with a log pile and a round saw
      c.FillRect(14, base - 56, 114, base, l.wall);
      // The roof reaches 2 pixels below the top of the wall, so no gap shows between them, and 8
      // pixels past it on both sides.
      c.FillPolygon({{6, base - 54}, {64, base - 88}, {122, base - 54}}, l.accent);
      for (int i = 0; i < 5; ++i)
        c.FillRect(20 + float(i) * 19, base - 52, 24 + float(i) * 19, base, Shade(l.wall, 0.7f));
      // Centres 14 apart with radius 7 make the logs touch; the fourth log, at x = 33, rests
      // between the first two at 26 and 40.
      for (int i = 0; i < 3; ++i) c.FillCircle(26 + float(i) * 14, base - 8, 7, Rgba(190, 140, 80));
      c.FillCircle(33, base - 20, 7, Rgba(180, 130, 75));
      c.FillGear(92, base - 24, 14, 11, 3, 12, Rgba(200, 205, 215));
      break;
    }
    case kQuarry: {  // stacked blocks under a derrick
      c.Line(20, base, 64, base - 100, 5, Rgba(120, 80, 50));
      c.Line(64, base - 100, 110, base - 60, 4, Rgba(120, 80, 50));
      c.Line(110, base - 60, 110, base - 40, 2, kDark);
      c.FillRect(100, base - 40, 120, base - 28, l.accent);
      // Rows hold 4, 3 and 2 blocks. Each row starts 12 further right, half the 24 pitch, so a
      // block sits over the joint below: row 1 starts at x = 28, across the blocks at 16..38 and
      // 40..62. Blocks are 22 by 18, leaving gaps of 2.
      for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 4 - row; ++k) {
          const float x = 16 + float(row) * 12 + float(k) * 24;
          c.FillRoundRect(x, base - 20 * float(row + 1), x + 22, base - 20 * float(row) - 2, 3,
                          Shade(l.wall, 1.0f - 0.08f * float(k)));
        }
      break;
    }
    case kKiln: {  // a domed kiln with a tall chimney and a glowing mouth
      c.FillRect(86, base - 110, 102, base - 40, Shade(l.wall, 0.8f));
      // The dome's radius of 46 around x = 56 spans 10..102, the same width as the wall below, so
      // the two join into one outline. Drawn after the chimney, it also hides part of that.
      c.FillEllipse(56, base - 30, 46, 40, l.wall);
      c.FillRect(10, base - 30, 102, base, l.wall);
      c.FillEllipse(56, base - 12, 16, 14, Rgba(60, 30, 20));
      // Smaller than the dark mouth under it, so a dark rim stays around the glow.
      c.FillEllipse(56, base - 10, 11, 9, l.accent);
      for (int i = 0; i < 4; ++i)
        c.FillRect(14 + float(i) * 22, base - 26, 30 + float(i) * 22, base - 22, Shade(l.wall, 0.75f));
      break;
    }
    case kMine: {  // a headframe over the shaft, a shed and a cart of ore
      c.Line(40, base - 40, 60, base - 110, 4, kDark);
      c.Line(80, base - 40, 60, base - 110, 4, kDark);
      c.Line(46, base - 70, 74, base - 70, 3, kDark);
      c.FillRing(60, base - 108, 10, 6, Rgba(90, 90, 100));
      // The shed comes after the headframe and covers the feet of its legs, which makes the frame
      // rise from behind the roof.
      c.FillRect(20, base - 42, 100, base, l.wall);
      c.FillPolygon({{14, base - 40}, {60, base - 58}, {106, base - 40}}, Shade(l.wall, 0.7f));
      c.FillRect(50, base - 26, 70, base, kDark);
      c.FillRect(96, base - 18, 124, base - 6, Rgba(90, 70, 60));
      c.FillCircle(104, base - 18, 6, l.accent);
      c.FillCircle(116, base - 20, 6, l.accent);
      c.FillCircle(102, base - 4, 3, kDark);
      c.FillCircle(118, base - 4, 3, kDark);
      break;
    }
    case kSmelter: {  // two stacks, a furnace hall with the metal running out
      c.FillRect(24, base - 112, 38, base - 50, Shade(l.wall, 0.75f));
      c.FillRect(48, base - 100, 62, base - 50, Shade(l.wall, 0.75f));
      c.FillRect(22, base - 116, 40, base - 110, kDark);
      c.FillRect(46, base - 104, 64, base - 98, kDark);
      // The stacks end at base - 50 and the hall starts at base - 54, so the hall covers their
      // lower ends.
      c.FillRect(10, base - 54, 118, base, l.wall);
      c.FillPolygon({{10, base - 54}, {118, base - 54}, {118, base - 66}, {70, base - 66}}, Shade(l.wall, 0.8f));
      c.FillRoundRect(78, base - 46, 110, base - 14, 6, Rgba(60, 40, 30));
      c.FillRoundRect(82, base - 40, 106, base - 18, 5, l.accent);
      c.FillRect(20, base - 10, 74, base - 4, l.accent);
      break;
    }
    case kWorkshop: {  // a saw-tooth roof, big windows and a gear sign
      c.FillRect(10, base - 58, 118, base, l.wall);
      // Each tooth rises straight up for 20 pixels and slopes down to the right over 27: from (10,
      // base - 78) to (37, base - 58), then up again. The last slope ends at x = 118, the wall's
      // right edge.
      c.FillPolygon({{10, base - 58},
                     {10, base - 78},
                     {37, base - 58},
                     {37, base - 78},
                     {64, base - 58},
                     {64, base - 78},
                     {91, base - 58},
                     {91, base - 78},
                     {118, base - 58}},
                    Shade(l.wall, 0.7f));
      for (int i = 0; i < 3; ++i) c.FillRect(18 + float(i) * 22, base - 46, 34 + float(i) * 22, base - 28, kWindow);
      c.FillRect(86, base - 34, 110, base, kDark);
      c.FillGear(98, base - 86, 14, 10, 4, 8, l.accent);
      break;
    }
    case kChemical: {  // round vats, pipes and a bolt on the front
      c.FillRect(12, base - 50, 76, base, l.wall);
      c.FillRoundRect(80, base - 80, 120, base, 14, Shade(l.wall, 0.9f));
      c.FillRoundRect(84, base - 76, 116, base - 60, 6, l.accent);
      c.Line(76, base - 40, 84, base - 40, 4, kDark);
      c.Line(40, base - 50, 40, base - 70, 4, kDark);
      // The pipe runs on to x = 90, inside the vat that starts at x = 80, and is drawn after it so
      // that it visibly enters the vat.
      c.Line(40, base - 70, 90, base - 70, 4, kDark);
      c.FillPolygon(
          {{46, base - 44}, {32, base - 22}, {42, base - 22}, {36, base - 6}, {54, base - 30}, {44, base - 30}},
          l.accent);
      c.FillRect(58, base - 30, 70, base, kDark);
      break;
    }
    case kRefinery: {  // storage tanks, a cracking tower and a flare
      c.FillRect(88, base - 120, 100, base - 20, Shade(l.wall, 0.8f));
      c.FillCircle(94, base - 124, 5, Rgba(250, 160, 40));
      for (int i = 0; i < 2; ++i) {
        // The tanks are 34 wide at a pitch of 38, so they stand at 12..46 and 50..84; the pipe
        // drawn after the loop starts at 84, the second tank's edge.
        const float x = 12 + float(i) * 38;
        c.FillRect(x, base - 52, x + 34, base, l.wall);
        c.FillEllipse(x + 17, base - 52, 17, 6, Shade(l.wall, 1.2f));
        c.FillRect(x, base - 30, x + 34, base - 24, l.accent);
      }
      c.Line(84, base - 40, 104, base - 40, 3, kDark);
      c.FillRect(102, base - 30, 122, base, Shade(l.wall, 0.7f));
      break;
    }
    case kCleanRoom: {  // a glass block on a plinth with a chip on the roof
      c.FillRect(12, base - 92, 116, base, l.wall);
      for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 4; ++k) {
          // The columns start at x = 20, 44, 68 and 92. The lowest row ends at base - 20, which
          // leaves 8 pixels of wall above the plinth.
          const float x = 20 + float(k) * 24, y = base - 84 + float(row) * 24;
          c.FillRect(x, y, x + 18, y + 16, kGlass);
        }
      c.FillRect(12, base - 12, 116, base, Shade(l.wall, 0.7f));
      c.FillRoundRect(44, base - 124, 84, base - 96, 4, l.accent);
      // Four pins above and four below the chip. The lower ones fill the 4 pixels between the chip
      // and the roof at base - 92, so the chip stands on its pins.
      for (int k = 0; k < 4; ++k) {
        c.FillRect(48 + float(k) * 9, base - 130, 52 + float(k) * 9, base - 124, l.accent);
        c.FillRect(48 + float(k) * 9, base - 96, 52 + float(k) * 9, base - 92, l.accent);
      }
      c.FillRect(54, base - 116, 74, base - 104, Shade(l.accent, 0.6f));
      break;
    }
    case kDrafting: {  // an office with a sheet of drawings pinned up front
      c.FillRect(16, base - 80, 112, base, l.wall);
      c.FillPolygon({{8, base - 78}, {64, base - 108}, {120, base - 78}}, Shade(l.wall, 0.6f));
      c.FillRect(24, base - 70, 78, base - 30, l.accent);
      // The lines are in the wall colour, which stands out on the accent-coloured sheet.
      for (int k = 0; k < 4; ++k) c.Line(28, base - 62 + float(k) * 9, 74, base - 62 + float(k) * 9, 1.5f, l.wall);
      c.Line(30, base - 36, 70, base - 66, 1.5f, l.wall);
      c.FillRect(86, base - 40, 104, base, kDark);
      c.FillRect(86, base - 70, 104, base - 52, kGlass);
      break;
    }
  }
}

}  // namespace

// MakeSiteArt names its sprite through this function, so using it for lookups too keeps the paths
// equal: product 7 gives "Building/site7".
std::string SiteArtPath(int product) {
  return "Building/site" + std::to_string(product);
}

// An id outside 1..38 returns 0, which is also the sawmill's number, so callers that must tell
// them apart have to check the id first.
int SiteIndustry(int product) {
  if (product < 1 || product > kSiteArtProducts) return 0;
  return kLooks[static_cast<std::size_t>(product)].industry;
}

// An id outside the table still yields a sprite with its path, but the canvas stays undrawn,
// without building or sign.
engine::Sprite MakeSiteArt(int product) {
  const bool big = product >= 24;
  const int h = big ? 160 : 128;
  ArtCanvas c(128, h);
  if (product >= 1 && product <= kSiteArtProducts) {
    const Look& l = kLooks[static_cast<std::size_t>(product)];
    // The building must come first: the board covers x = 34..94 from 28 to 10 pixels above the
    // ground line, over whatever detail the drawing has there.
    Draw(c, l, float(h));
    // The product's label on a board at the door, so copies of one product read alike.
    c.FillRoundRect(34, float(h) - 30, 94, float(h) - 12, 4, Rgba(20, 20, 30, 210));
    c.Label(ItemIconLabel(product), 64, float(h) - 27, 2, Rgba(255, 255, 255));
  }
  return c.ToSprite(SiteArtPath(product));
}

// Draws all 38 sprites at once; ids start at 1 because table entry 0 is a filler.
void RegisterSiteArt(engine::Resources& res) {
  for (int p = 1; p <= kSiteArtProducts; ++p) res.AddSprite(MakeSiteArt(p));
}
