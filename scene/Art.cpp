/*
 * Draws the game's pictures in code on ArtCanvas and turns each into a sprite that carries its own
 * resource path. DrawArt maps one running index onto four consecutive ranges: the item icons,
 * kDrawers, the sites' looks from SiteArt and kLastDrawers. ArtCount adds up the same ranges,
 * RegisterArt walks them to fill the resources, and ArtPaths lists the paths in the same order
 * without drawing anything, so a picture added to a table needs its path added there at the same
 * place. The drawing functions share nothing but constants, and within each one the order of calls
 * matters, because later fills cover earlier ones.
 */
#include "scene/Art.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "scene/ArtCanvas.h"
#include "scene/SiteArt.h"

namespace {

using P = ArtCanvas::Pt;

constexpr std::uint32_t kInk = Rgba(30, 28, 36);
constexpr std::uint32_t kWhite = Rgba(255, 255, 255);

// Label and background hue of every item, by id; the hues step by the golden ratio so
// that neighbours in the catalogue get far-apart backgrounds.
constexpr std::array<const char*, kItemIconCount + 1> kLabels = {
    "",    "WD",  "ST",  "FR", "PLY", "IO", "CO",  "FE",  "CU", "CN", "SAW", "LI",  "BAT", "RB", "SO", "GO",
    "AG",  "AU",  "SC",  "CS", "OIL", "PL", "RPW", "BR",  "IS", "NI", "SS",  "HCB", "CHP", "GR", "PP", "TL",
    "CPU", "RAM", "SSD", "PC", "D1",  "D2", "D3",  "DFP", "OB", "BP", "BB",  "A1",  "A2",  "AP", "AM", "BA"};

// Background of every icon by id: one of sixteen hues and one of three bands (pastel,
// vivid, dark). Items of one family (ores, ingots, sheets, gems) get far-apart hues.
struct Background {
  // Counted in sixteenths of the hue circle, 0 to 15: MakeItemIcon divides it by 16 before Hsv, so
  // hue 8 becomes 0.5.
  int hue;
  // Index into both kBandSat and kBandVal, so it must stay within 0 to 2.
  int band;
};
// Saturation here and value in kBandVal belong together by position: band 0 is 0.30 with 0.97,
// band 2 is 0.55 with 0.55.
constexpr float kBandSat[3] = {0.30f, 0.70f, 0.55f};
constexpr float kBandVal[3] = {0.97f, 0.85f, 0.55f};
// Entry 0 is a filler, as ids start at 1. No two of the entries 1 to 47 share a pair of hue and
// band; of the 48 possible pairs just hue 11 in band 2 is free. An entry left out at the end would
// compile and silently become {0, 0}, the background of id 3.
constexpr std::array<Background, kItemIconCount + 1> kBackgrounds = {{
    {0, 0}, {2, 0},  {4, 0}, {0, 0},  {5, 0},  {11, 1}, {3, 1},  {10, 0}, {14, 0}, {8, 0},  {9, 0}, {12, 0},
    {6, 1}, {1, 0},  {7, 1}, {15, 1}, {13, 0}, {6, 0},  {3, 0},  {11, 0}, {5, 1},  {15, 0}, {9, 1}, {7, 0},
    {1, 1}, {13, 1}, {2, 1}, {0, 1},  {10, 1}, {14, 1}, {4, 1},  {8, 1},  {12, 1}, {3, 2},  {6, 2}, {9, 2},
    {0, 2}, {12, 2}, {5, 2}, {15, 2}, {10, 2}, {2, 2},  {13, 2}, {7, 2},  {1, 2},  {4, 2},  {8, 2}, {14, 2},
}};

// Materials.
constexpr std::uint32_t kWood = Rgba(150, 92, 45);
constexpr std::uint32_t kWoodLight = Rgba(214, 166, 104);
constexpr std::uint32_t kStone = Rgba(140, 140, 150);
constexpr std::uint32_t kIron = Rgba(150, 160, 175);
constexpr std::uint32_t kCopper = Rgba(205, 115, 60);
constexpr std::uint32_t kSilver = Rgba(215, 220, 230);
constexpr std::uint32_t kGold = Rgba(240, 190, 40);
constexpr std::uint32_t kRust = Rgba(160, 70, 45);
constexpr std::uint32_t kDarkRock = Rgba(80, 72, 70);
constexpr std::uint32_t kGreenBoard = Rgba(40, 120, 70);
constexpr std::uint32_t kBlueprint = Rgba(45, 95, 185);

// The end face comes after the bark and its dark grooves: its ellipse spans x 41 to 57 and covers
// the body's rounded right end at 50. The ring and the dot then go on top of that face.
void Log(ArtCanvas& c) {
  c.FillRoundRect(8, 14, 50, 36, 10, kWood);
  c.FillRect(14, 19, 44, 21, Shade(kWood, 0.7f));
  c.FillRect(12, 28, 40, 30, Shade(kWood, 0.7f));
  c.FillEllipse(49, 25, 8, 11, kWoodLight);
  c.FillRing(49, 25, 5, 4, Shade(kWood, 0.8f));
  c.FillCircle(49, 25, 1.5f, Shade(kWood, 0.8f));
}

// `speck` is read just when `specks` is true, which is why plain stone can pass 0 for it. The
// lighter facet is painted before the specks, so a speck that overlaps it stays whole.
void Rock(ArtCanvas& c, std::uint32_t body, std::uint32_t speck, bool specks) {
  c.FillPolygon({{10, 38}, {14, 18}, {26, 8}, {42, 10}, {54, 22}, {54, 38}, {44, 44}, {20, 44}}, body);
  c.FillPolygon({{18, 20}, {26, 12}, {38, 13}, {30, 22}}, Shade(body, 1.3f));
  if (specks) {
    c.FillPolygon({{20, 28}, {26, 24}, {30, 30}, {24, 34}}, speck);
    c.FillPolygon({{36, 20}, {44, 22}, {42, 30}, {35, 27}}, speck);
    c.FillPolygon({{34, 34}, {40, 33}, {42, 40}, {35, 40}}, speck);
    c.FillCircle(16, 36, 2.5f, speck);
  }
}

// Three nested layers from the outside in, red, orange and pale yellow; painted in another order,
// the large red one would hide the others.
void Flame(ArtCanvas& c) {
  c.FillPolygon({{32, 4}, {44, 20}, {48, 32}, {44, 42}, {32, 46}, {20, 42}, {16, 32}, {22, 22}, {26, 26}},
                Rgba(230, 70, 30));
  c.FillPolygon({{32, 18}, {40, 30}, {39, 40}, {32, 44}, {25, 40}, {25, 31}}, Rgba(255, 170, 30));
  c.FillEllipse(32, 38, 5, 6, Rgba(255, 240, 140));
}

// The boards start at y 10, 21.5 and 33 and are 10 high, which leaves gaps of 1.5, and each is a
// tenth darker than the one above. The optional iron straps run from 8 to 46, across all three
// boards and a little past them.
void Planks(ArtCanvas& c, std::uint32_t wood, bool straps) {
  for (int i = 0; i < 3; ++i) {
    const float y = 10.0f + float(i) * 11.5f;
    c.FillRoundRect(8, y, 56, y + 10, 2, Shade(wood, 1.0f - 0.1f * float(i)));
    c.Line(12, y + 5, 52, y + 5, 1, Shade(wood, 0.75f));
  }
  if (straps) {
    c.FillRect(16, 8, 21, 46, kIron);
    c.FillRect(43, 8, 48, 46, kIron);
    c.FillCircle(18.5f, 15, 1.5f, kInk);
    c.FillCircle(45.5f, 39, 1.5f, kInk);
  }
}

// The darker trapezoid is the front and the lighter one above it the top; they share the edge at y
// 22. The stripe comes last and runs from 14 to 40, so it crosses both faces.
void Ingot(ArtCanvas& c, std::uint32_t metal, bool stripe) {
  c.FillPolygon({{6, 40}, {14, 22}, {50, 22}, {58, 40}}, Shade(metal, 0.8f));
  c.FillPolygon({{14, 22}, {18, 14}, {46, 14}, {50, 22}}, Shade(metal, 1.2f));
  c.Line(20, 32, 44, 32, 2, Shade(metal, 1.1f));
  if (stripe) c.FillRect(28, 14, 36, 40, Rgba(60, 70, 90));
}

void Nail(ArtCanvas& c, std::uint32_t metal) {
  for (int i = 0; i < 2; ++i) {
    const float x = 22.0f + float(i) * 18.0f;
    c.FillRoundRect(x - 8, 6, x + 8, 11, 2, Shade(metal, 1.1f));
    c.FillPolygon({{x - 3, 11}, {x + 3, 11}, {x + 3, 38}, {x, 46}, {x - 3, 38}}, metal);
  }
}

// The blade is one polygon: along the straight back from left to right, then back along the
// toothed edge from right to left. The lighter back and the handle are painted over it.
void Saw(ArtCanvas& c) {
  std::vector<P> pts{{6, 16}, {58, 16}};
  // Nine steps of 6.5 lead from x 58 back to 6. Each adds a root at y 30 and a tip at y 38, half a
  // step further left: the first pair is (58, 30) and (54.75, 38).
  for (int i = 0; i <= 8; ++i) {
    const float x = 58.0f - float(i) * 6.5f;
    pts.push_back({x, 30});
    pts.push_back({x - 3.25f, i % 2 ? 38.0f : 38.0f});
  }
  // The ninth step's tip would lie at x 2.75, outside the blade's left edge at 6, so it is
  // replaced by the corner (6, 30), from where the polygon closes up to (6, 16).
  pts.back() = {6, 30};
  c.FillPolygon(pts, kIron);
  c.FillRect(6, 16, 58, 22, Shade(kIron, 1.2f));
  c.FillRoundRect(2, 12, 16, 26, 3, kWood);
}

// A tall crystal in the middle and two small ones beside it, with `scale` changing their radii but
// not their places.
void Crystal(ArtCanvas& c, std::uint32_t col, float scale) {
  auto hex = [&](float cx, float cy, float r) {
    std::vector<P> p;
    for (int i = 0; i < 6; ++i) {
      // Corners every 60 degrees starting at 30, so one lies at 270, straight up, as y grows
      // downwards. With the stretch of 1.5 the middle crystal at radius 11 reaches from y 9.5 to
      // 42.5.
      const float a = float(i) * 1.0472f + 0.5236f;
      p.push_back({cx + r * std::cos(a), cy + r * std::sin(a) * 1.5f});
    }
    c.FillPolygon(p, col);
    // The bright facet starts at the hexagon's top corner and ends at its centre. Its third
    // corner, at 0.8 r and 0.6 r, lies just inside the outline, whose own corner there is at about
    // 0.87 r and 0.75 r.
    c.FillPolygon({{cx, cy - r * 1.5f}, {cx + r * 0.8f, cy - r * 0.6f}, {cx, cy}}, Shade(col, 1.3f));
  };
  hex(32, 26, 11 * scale);
  hex(18, 32, 6 * scale);
  hex(46, 33, 6 * scale);
}

// `wide` changes the case from x 18 to 46 into x 10 to 54; the terminal and the bars are placed
// from those two edges, so they follow it.
void Battery(ArtCanvas& c, std::uint32_t body, int bars, bool wide) {
  const float x0 = wide ? 10 : 18, x1 = wide ? 54 : 46;
  c.FillRect((x0 + x1) / 2 - 5, 4, (x0 + x1) / 2 + 5, 9, kSilver);
  c.FillRoundRect(x0, 8, x1, 46, 4, body);
  c.FillRoundRect(x0 + 4, 12, x1 - 4, 42, 2, kInk);
  for (int i = 0; i < bars; ++i) {
    // Bars stack upwards from y 35 in steps of 7.5. Four bars end at 12.5, just under the window's
    // top at 12, so four is the most that fit; a fifth would start at 5, above the case.
    const float y = 35.0f - float(i) * 7.5f;
    c.FillRect(x0 + 7, y, x1 - 7, y + 5, Rgba(110, 230, 90));
  }
}

// Three parallel bars, each 9 further right. The factors 30 and 36 for the ribs are the run and
// rise of the bar's line, so changing its end points means changing them too.
void Rebar(ArtCanvas& c) {
  for (int i = 0; i < 3; ++i) {
    const float o = float(i) * 9;
    c.Line(8 + o, 44, 38 + o, 8, 5, Rgba(120, 80, 65));
    // Ribs sit at one to five sixths of the length, which keeps both ends bare; the third is at
    // the middle, x 23 and y 26 on the first bar.
    for (int k = 1; k < 6; ++k) {
      const float t = float(k) / 6;
      const float x = 8 + o + 30 * t, y = 44 - 36 * t;
      c.Line(x - 3, y - 1, x + 3, y + 1, 1.5f, Rgba(80, 50, 40));
    }
  }
}

// The grid is centred on the disc, seven lines each way at 5 px steps, and the pale rim is drawn
// after it so that it lies over the lines.
void Wafer(ArtCanvas& c) {
  c.FillCircle(32, 26, 20, Rgba(90, 100, 160));
  for (int i = -3; i <= 3; ++i) {
    c.Line(14, 26 + float(i) * 5, 50, 26 + float(i) * 5, 1, Rgba(170, 200, 255, 200));
    c.Line(32 + float(i) * 5, 8, 32 + float(i) * 5, 44, 1, Rgba(170, 200, 255, 200));
  }
  c.FillRing(32, 26, 21, 18, Rgba(200, 210, 240));
}

// The thread lines run from x 24 to 40 while the shank is 12 wide, from 26 to 38, so each turn
// stands out 2 px on both sides. Their right end is 3 px higher than the left, which gives the
// slant.
void Screw(ArtCanvas& c, std::uint32_t metal) {
  c.FillRoundRect(20, 4, 44, 12, 3, Shade(metal, 1.15f));
  c.FillRect(30, 5, 34, 11, kInk);
  c.FillPolygon({{26, 12}, {38, 12}, {38, 38}, {32, 46}, {26, 38}}, metal);
  for (int i = 0; i < 5; ++i) {
    const float y = 15.0f + float(i) * 5;
    c.Line(24, y + 2, 40, y - 1, 2, Shade(metal, 0.7f));
  }
}

void Barrel(ArtCanvas& c) {
  c.FillRoundRect(14, 6, 50, 46, 6, Rgba(40, 40, 48));
  c.FillRect(14, 14, 50, 17, Rgba(90, 90, 100));
  c.FillRect(14, 35, 50, 38, Rgba(90, 90, 100));
  c.FillPolygon({{32, 19}, {38, 28}, {36, 32}, {32, 34}, {28, 32}, {26, 28}}, Rgba(240, 200, 40));
}

void Bottle(ArtCanvas& c) {
  c.FillRect(27, 4, 37, 10, Rgba(230, 60, 120));
  c.FillPolygon({{27, 10}, {37, 10}, {46, 20}, {46, 46}, {18, 46}, {18, 20}}, Rgba(80, 200, 230, 220));
  c.FillRect(22, 26, 42, 36, kWhite);
  c.FillCircle(28, 31, 2.5f, Rgba(230, 60, 120));
  c.FillCircle(36, 31, 2.5f, Rgba(230, 60, 120));
}

void Bricks(ArtCanvas& c) {
  const std::uint32_t b = Rgba(190, 70, 50);
  for (int row = 0; row < 4; ++row) {
    const float y = 8.0f + float(row) * 9.5f;
    // Odd rows shift left by half of the 18 px step, so the joints of neighbouring rows do not
    // line up.
    const float off = row % 2 ? -9 : 0;
    for (int k = 0; k < 4; ++k) {
      const float x = 6 + off + float(k) * 18;
      // The limits 6 and 58 cut the shifted rows to the wall's width: in row 1 the first brick
      // would span -3 to 13 and becomes 6 to 13, and the last, 51 to 67, becomes 51 to 58.
      c.FillRect(std::max(6.0f, x), y, std::min(58.0f, x + 16), y + 8, Shade(b, 1.0f - 0.06f * float((row + k) % 3)));
    }
  }
}

void Disc(ArtCanvas& c, std::uint32_t metal) {
  c.FillCircle(32, 26, 19, Shade(metal, 0.8f));
  c.FillCircle(32, 26, 15, metal);
  c.FillRing(32, 26, 12, 10, Shade(metal, 1.2f));
}

void Chip(ArtCanvas& c, float half, bool allSides, std::uint32_t body) {
  const float cx = 32, cy = 26;
  for (int i = -2; i <= 2; ++i) {
    const float o = float(i) * half * 0.38f;
    c.Line(cx + o, cy - half - 6, cx + o, cy + half + 6, 2.5f, kSilver);
    if (allSides) c.Line(cx - half - 6, cy + o, cx + half + 6, cy + o, 2.5f, kSilver);
  }
  c.FillRoundRect(cx - half, cy - half, cx + half, cy + half, 3, body);
  c.FillCircle(cx - half + 5, cy - half + 5, 2, Shade(body, 1.8f));
}

void Gear(ArtCanvas& c) {
  c.FillGear(32, 26, 21, 16, 6, 10, Rgba(110, 120, 135));
  c.FillRing(32, 26, 12, 9, Rgba(150, 160, 175));
}

void Roll(ArtCanvas& c) {
  c.FillRoundRect(8, 12, 52, 40, 4, Rgba(50, 50, 56));
  for (int i = 0; i < 7; ++i) {
    const float x = 12.0f + float(i) * 6;
    c.Line(x, 13, x + 4, 39, 1.5f, Rgba(110, 110, 120));
  }
  c.FillEllipse(52, 26, 6, 14, Rgba(80, 80, 90));
  c.FillCircle(52, 26, 3, Rgba(220, 220, 220));
}

void Wrench(ArtCanvas& c) {
  c.Line(16, 42, 40, 18, 7, Rgba(170, 175, 185));
  c.FillCircle(44, 14, 10, Rgba(170, 175, 185));
  c.FillCircle(44, 14, 4, Rgba(200, 60, 50));
  c.FillRoundRect(10, 36, 22, 48, 3, Rgba(200, 60, 50));
}

// The chips are 10 wide at steps of 13, the last ending at 57, and the twelve gold contacts end at
// 56.3, so both rows stay within the board, which spans 4 to 60.
void RamStick(ArtCanvas& c) {
  c.FillRoundRect(4, 16, 60, 38, 2, kGreenBoard);
  for (int i = 0; i < 4; ++i) c.FillRect(8 + float(i) * 13, 20, 18 + float(i) * 13, 32, kInk);
  for (int i = 0; i < 12; ++i) c.FillRect(7 + float(i) * 4.3f, 38, 9 + float(i) * 4.3f, 43, kGold);
}

void Ssd(ArtCanvas& c) {
  c.FillRoundRect(8, 8, 56, 44, 4, Rgba(40, 44, 60));
  c.FillRoundRect(12, 12, 52, 30, 2, Rgba(230, 230, 240));
  c.FillRect(18, 17, 46, 20, Rgba(230, 90, 40));
  c.FillRect(18, 23, 38, 25, Rgba(120, 120, 140));
  c.FillRect(14, 38, 30, 44, kGold);
}

void Computer(ArtCanvas& c) {
  c.FillRoundRect(6, 6, 58, 38, 3, Rgba(50, 50, 60));
  c.FillRect(10, 10, 54, 34, Rgba(80, 170, 240));
  c.FillPolygon({{10, 34}, {30, 18}, {54, 30}, {54, 34}}, Rgba(120, 210, 120));
  c.FillRect(28, 38, 36, 43, Rgba(90, 90, 100));
  c.FillRoundRect(18, 42, 46, 46, 2, Rgba(90, 90, 100));
}

void Sheet(ArtCanvas& c, std::uint32_t paper, std::uint32_t lines, int layers) {
  // Goes from the rearmost sheet to the front one, as each covers most of the one behind. With
  // three layers the rear sheet lies 8 px right and 4 px down at shade 0.76; the front sheet is
  // always unshifted, so the ruled lines below fit it for any number of layers.
  for (int l = layers - 1; l >= 0; --l) {
    const float o = float(l) * 4;
    c.FillRoundRect(10 + o, 6 + o * 0.5f, 50 + o, 44 + o * 0.5f, 2, Shade(paper, 1.0f - 0.12f * float(l)));
  }
  for (int i = 0; i < 4; ++i) c.Line(15, 12 + float(i) * 8, 45, 12 + float(i) * 8, 1, lines);
  c.Line(24, 8, 24, 42, 1, lines);
}

// The two darker ellipses lie over the paper's ends and make it look rolled up. Three items share
// this shape and differ in the paper's colour.
void Scroll(ArtCanvas& c, std::uint32_t paper, std::uint32_t ink) {
  c.FillRect(12, 10, 52, 40, paper);
  c.FillEllipse(12, 25, 5, 16, Shade(paper, 0.8f));
  c.FillEllipse(52, 25, 5, 16, Shade(paper, 0.8f));
  c.FillGear(32, 25, 11, 8, 3, 8, ink);
}

// The outline relies on Sheet having painted the paper first; its opaque page would cover a
// factory drawn earlier.
void FactorySketch(ArtCanvas& c) {
  Sheet(c, Rgba(240, 236, 220), Rgba(200, 200, 210), 1);
  c.FillPolygon({{14, 40}, {14, 26}, {22, 20}, {22, 26}, {30, 20}, {30, 26}, {38, 20}, {38, 40}}, Rgba(90, 90, 110));
  c.FillRect(40, 12, 46, 40, Rgba(90, 90, 110));
}

// Ten corners at 36 degree steps, starting at -90 degrees so that the first points up. Even
// corners lie at `r`, odd ones at 0.45 of it: a star of radius 16 has its notches at 7.2.
void Star(ArtCanvas& c, float cx, float cy, float r, std::uint32_t col) {
  std::vector<P> p;
  for (int i = 0; i < 10; ++i) {
    const float a = -1.5708f + float(i) * 0.6283f;
    const float rr = i % 2 ? r * 0.45f : r;
    p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
  }
  c.FillPolygon(p, col);
}

// `s` scales the gem about its centre (32, 26). At 1.0 it spans x 14 to 50 and y 10 to 44, which
// ends above the label plate of an item icon.
void Gem(ArtCanvas& c, std::uint32_t col, float s) {
  const float cx = 32, cy = 26;
  c.FillPolygon({{cx - 18 * s, cy - 6 * s},
                 {cx - 9 * s, cy - 16 * s},
                 {cx + 9 * s, cy - 16 * s},
                 {cx + 18 * s, cy - 6 * s},
                 {cx, cy + 18 * s}},
                col);
  c.FillPolygon(
      {{cx - 9 * s, cy - 16 * s}, {cx + 9 * s, cy - 16 * s}, {cx + 5 * s, cy - 6 * s}, {cx - 5 * s, cy - 6 * s}},
      Shade(col, 1.4f));
  c.Line(cx - 18 * s, cy - 6 * s, cx + 18 * s, cy - 6 * s, 1, Shade(col, 1.6f));
}

void Shard(ArtCanvas& c, std::uint32_t col) {
  c.FillPolygon({{24, 44}, {18, 24}, {30, 6}, {36, 22}, {30, 44}}, col);
  c.FillPolygon({{36, 44}, {38, 26}, {46, 16}, {48, 34}, {42, 44}}, Shade(col, 0.85f));
  c.FillPolygon({{18, 24}, {30, 6}, {28, 24}}, Shade(col, 1.4f));
}

// Draws the shape for an item's id between the background and the label plate of MakeItemIcon.
// Several ids share one shape in different colours, such as the ingots 7, 8, 16, 17 and 26. An id
// without a case draws nothing, and its icon is then just a background and a label.
void DrawShape(ArtCanvas& c, int id) {
  switch (id) {
    case 1:
      return Log(c);
    case 2:
      return Rock(c, kStone, 0, false);
    case 3:
      return Flame(c);
    case 4:
      return Planks(c, kWoodLight, false);
    case 5:
      return Rock(c, kDarkRock, kRust, true);
    case 6:
      return Rock(c, Rgba(110, 70, 55), kCopper, true);
    case 7:
      return Ingot(c, kIron, false);
    case 8:
      return Ingot(c, kCopper, false);
    case 9:
      return Nail(c, kCopper);
    case 10:
      return Saw(c);
    case 11:
      return Crystal(c, Rgba(200, 240, 225), 1.0f);
    case 12:
      return Battery(c, Rgba(230, 160, 30), 2, false);
    case 13:
      return Rebar(c);
    case 14:
      return Rock(c, Rgba(70, 80, 100), kSilver, true);
    case 15:
      return Rock(c, kDarkRock, kGold, true);
    case 16:
      return Ingot(c, kSilver, false);
    case 17:
      return Ingot(c, kGold, false);
    case 18:
      return Wafer(c);
    case 19:
      return Screw(c, kCopper);
    case 20:
      return Barrel(c);
    case 21:
      return Bottle(c);
    case 22:
      return Planks(c, kWood, true);
    case 23:
      return Bricks(c);
    case 24:
      return Screw(c, kIron);
    case 25:
      return Disc(c, Rgba(170, 190, 160));
    case 26:
      return Ingot(c, Rgba(110, 130, 160), true);
    case 27:
      return Battery(c, Rgba(40, 120, 220), 4, true);
    case 28:
      return Chip(c, 12, false, Rgba(40, 40, 50));
    case 29:
      return Gear(c);
    case 30:
      return Roll(c);
    case 31:
      return Wrench(c);
    case 32:
      return Chip(c, 15, true, Rgba(60, 70, 90));
    case 33:
      return RamStick(c);
    case 34:
      return Ssd(c);
    case 35:
      return Computer(c);
    case 36:
      return Scroll(c, Rgba(120, 170, 240), Rgba(255, 255, 255));
    case 37:
      return Scroll(c, Rgba(120, 220, 150), Rgba(255, 255, 255));
    case 38:
      return Scroll(c, Rgba(240, 140, 120), Rgba(255, 255, 255));
    case 39:
      return FactorySketch(c);
    case 40:
      return Sheet(c, Rgba(200, 170, 110), Rgba(130, 100, 60), 1);
    case 41:
      return Sheet(c, kBlueprint, Rgba(200, 220, 255), 1);
    case 42:
      return Sheet(c, kBlueprint, Rgba(200, 220, 255), 3);
    // Both ids share the dark sheet and differ in the star's radius, 9 for 43 and 11 for 44.
    case 43:
    case 44:
      Sheet(c, Rgba(30, 50, 120), Rgba(150, 180, 255), 1);
      return Star(c, 40, 30, id == 43 ? 9.0f : 11.0f, kGold);
    case 45:
      return Shard(c, Rgba(170, 100, 220));
    case 46:
      return Gem(c, Rgba(150, 80, 210), 1.0f);
    case 47:
      return Gem(c, Rgba(60, 30, 80), 1.0f);
    default:
      return;
  }
}

// Panels and buttons: a rounded body with a lighter top edge and a darker rim, drawn
// small and marked with a 9-slice border so they stretch without blurring corners.
engine::Sprite Panel(const char* path, std::uint32_t body, std::uint32_t rim, int size = 48, float radius = 12) {
  ArtCanvas c(size, size);
  const float s = float(size);
  c.FillRoundRect(0, 0, s, s, radius, rim);
  c.FillRoundRect(3, 3, s - 3, s - 3, radius - 3, body);
  // The gloss is a faint white, so the body's colour shows through. Its corner radius is 5 less
  // than the panel's: the smallest one in use, 6, leaves 1, and a radius under 5 would turn it
  // negative.
  c.FillRoundRect(5, 4, s - 5, s * 0.35f, radius - 5, Rgba(255, 255, 255, 50));
  auto sp = c.ToSprite(path);
  // The border must take in the whole rounded corner, or stretching would distort it, and twice
  // the border must stay under the size. Radius 12 gives 14, which leaves 20 of 48 px to stretch;
  // the bars, 24 px with radius 8, get 10 and keep 4.
  sp.border = int(radius) + 2;
  return sp;
}

// The coloured disc is smaller than the dark one and 1 px higher, so the rim is 1 px at the top
// and 3 px at the bottom. `draw` is a plain function pointer, so a lambda given here cannot
// capture anything; it paints on top of the disc in 48 x 48 coordinates.
engine::Sprite Symbol(const char* path, std::uint32_t bg, void (*draw)(ArtCanvas&)) {
  ArtCanvas c(48, 48);
  c.FillCircle(24, 24, 23, Shade(bg, 0.7f));
  c.FillCircle(24, 23, 21, bg);
  draw(c);
  return c.ToSprite(path);
}

void SpeakerSymbol(ArtCanvas& c) {
  c.FillRect(11, 19, 18, 29, kWhite);
  c.FillPolygon({{17, 19}, {26, 12}, {26, 36}, {17, 29}}, kWhite);
}

void NoteSymbol(ArtCanvas& c) {
  c.FillEllipse(17, 33, 5, 4, kWhite);
  c.FillEllipse(32, 30, 5, 4, kWhite);
  c.FillRect(20, 12, 23, 33, kWhite);
  c.FillRect(35, 10, 38, 30, kWhite);
  c.FillPolygon({{20, 12}, {38, 8}, {38, 14}, {20, 18}}, kWhite);
}

// Comes after the symbol it crosses out, so that the red line stays on top.
void StrikeThrough(ArtCanvas& c) {
  c.Line(10, 38, 38, 10, 4, Rgba(230, 60, 50));
}

// `kind` picks the outline: 0 a factory, 1 the same with a chimney 20 px taller, 2 a house, 3 a
// hall, and any other value the laboratory.
engine::Sprite Building(const char* path, std::uint32_t wall, std::uint32_t roof, int kind) {
  // 128 wide, 128 high; the building stands on the bottom edge.
  ArtCanvas c(128, 128);
  if (kind == 0 || kind == 1) {  // factory: saw-tooth roof and a chimney
    const float chimneyTop = kind == 1 ? 6 : 26;
    // The chimney goes down to y 70, 10 px below the wall's top, and is painted first so that wall
    // and roof cover its foot without a gap.
    c.FillRect(92, chimneyTop, 106, 70, Rgba(120, 60, 50));
    c.FillRect(90, chimneyTop, 108, chimneyTop + 6, Rgba(90, 45, 40));
    c.FillRect(10, 60, 118, 126, wall);
    // Four teeth at steps of 26, each a vertical face on the left and a slope falling to the
    // right. The windows below use the same step, so one sits under each tooth.
    c.FillPolygon(
        {{10, 60}, {10, 40}, {36, 60}, {36, 40}, {62, 60}, {62, 40}, {88, 60}, {88, 40}, {114, 60}, {118, 60}}, roof);
    for (int i = 0; i < 4; ++i) c.FillRect(18 + float(i) * 26, 72, 34 + float(i) * 26, 88, Rgba(250, 220, 120));
    c.FillRect(52, 98, 76, 126, Rgba(70, 70, 80));
    c.FillRect(10, 122, 118, 128, Shade(wall, 0.6f));
  } else if (kind == 2) {  // house: pitched roof, door and windows
    c.FillRect(20, 60, 108, 126, wall);
    c.FillPolygon({{10, 62}, {64, 18}, {118, 62}}, roof);
    c.FillRect(54, 92, 74, 126, Rgba(110, 70, 40));
    c.FillRect(30, 74, 46, 90, Rgba(170, 220, 250));
    c.FillRect(82, 74, 98, 90, Rgba(170, 220, 250));
  } else if (kind == 3) {  // hall: columns and a flat pediment
    c.FillPolygon({{8, 40}, {64, 12}, {120, 40}}, roof);
    c.FillRect(12, 40, 116, 50, Shade(wall, 1.1f));
    for (int i = 0; i < 5; ++i) c.FillRect(18 + float(i) * 21, 50, 28 + float(i) * 21, 118, wall);
    c.FillRect(8, 118, 120, 128, Shade(wall, 0.8f));
  } else {  // laboratory: a dome and a flask sign
    c.FillRect(16, 64, 112, 126, wall);
    c.FillEllipse(64, 64, 40, 34, roof);
    c.FillRect(16, 64, 112, 70, Shade(wall, 0.8f));
    // The flask comes last because the dome is a full ellipse that reaches down to y 98 and would
    // cover the flask's upper part, which starts at 80.
    c.FillPolygon({{58, 80}, {70, 80}, {70, 90}, {80, 112}, {48, 112}, {58, 90}}, Rgba(120, 230, 160));
  }
  return c.ToSprite(path);
}

// The street and the lots beside it share one layout, in pixels of a 2x sprite (two per
// scene unit, 96 units high): a grass verge, the kerb, then the road with its centre
// dashes. The lot is 8 px narrower on each side, so `x0` shifts its road to line up.
constexpr float kStreetHeight = 192;
// The rows from top to bottom are 126 px of verge, 16 of kerb and 50 of road. LotTile's plot and
// fence end at 124, so nothing of them runs into the kerb.
constexpr float kKerbTop = 126;
constexpr float kRoadTop = 142;
constexpr std::uint32_t kVerge = Rgba(100, 170, 80);

// `x0` is how far the canvas's left edge lies inside the street tile. The 160 px tile is four dash
// steps of 40, so the dashes carry on across its joints. The first dash starts at x 6 on the
// street and at -2 on the lot, which is the same spot on the ground.
void Road(ArtCanvas& c, float x0) {
  const float w = float(c.width());
  c.FillRect(0, kKerbTop, w, kRoadTop, Rgba(196, 196, 188));
  c.FillRect(0, kRoadTop - 3, w, kRoadTop, Rgba(150, 150, 146));
  c.FillRect(0, kRoadTop, w, kStreetHeight, Rgba(78, 80, 88));
  for (int i = -1; i < 5; ++i) {
    const float x = 6 + float(i) * 40 - x0;
    c.FillRect(x, 164, x + 20, 169, Rgba(240, 230, 120));
  }
}

// The street under the lots: verge, kerb and road, seamless side by side.
engine::Sprite StreetTile() {
  // Both bushes lie wholly inside the tile, at x 25 to 43 and 111 to 125; one that crossed a side
  // edge would be cut at the joint.
  ArtCanvas c(160, int(kStreetHeight), kVerge);
  c.FillCircle(34, 70, 9, Rgba(80, 150, 70));
  c.FillCircle(118, 84, 7, Rgba(80, 150, 70));
  Road(c, 0);
  return c.ToSprite(kArtStreet);
}

// An empty lot: a bare plot behind a white fence with a "for sale" sign, on the verge in
// front of the road, so that it reads as a place to build and to tap.
engine::Sprite LotTile() {
  // Works from back to front: soil, back fence, front fence, sign, road. The width is the street
  // tile's 160 less 8 px on each side, and the 8 given to Road at the end must match that margin.
  ArtCanvas c(144, int(kStreetHeight), kVerge);
  const std::uint32_t soil = Rgba(196, 150, 96);
  c.FillRoundRect(8, 30, 136, 124, 6, Shade(soil, 0.8f));
  c.FillRoundRect(11, 33, 133, 121, 5, soil);
  // The products taken modulo 100 and 64 scatter the pebbles without random numbers, so the tile
  // is the same at every start. They stay within x 24 to 123 and y 48 to 111, inside the soil; the
  // third one lies at (30, 58).
  for (int i = 0; i < 9; ++i)  // pebbles
    c.FillCircle(24 + float((i * 53) % 100), 48 + float((i * 37) % 64), 2.5f, Shade(soil, 0.75f));
  // The fence: posts all round, two rails, a gap at the front for the gate.
  const std::uint32_t paint = Rgba(250, 250, 245);
  const std::uint32_t shadow = Rgba(150, 140, 130);
  for (float y : {40.0f, 54.0f}) {
    c.FillRect(6, y, 138, y + 4, paint);
    c.FillRect(6, y + 4, 138, y + 5, shadow);
  }
  for (float x : {6.0f, 134.0f}) c.FillRect(x, 30, x + 4, 124, paint);
  // The front rails stop at x 52 and resume at 92. That gap is the gate, and the front pickets
  // keep out of it as well, the nearest standing at 50 and 94.
  for (float y : {84.0f, 100.0f}) {
    c.FillRect(6, y, 52, y + 4, paint);
    c.FillRect(92, y, 138, y + 4, paint);
  }
  for (int i = 0; i < 7; ++i) {
    const float x = 8 + float(i) * 21;
    c.FillPolygon({{x - 3, 34}, {x, 28}, {x + 3, 34}, {x + 3, 62}, {x - 3, 62}}, paint);
  }
  for (float x : {10.0f, 30.0f, 50.0f, 94.0f, 114.0f, 134.0f})
    c.FillPolygon({{x - 3, 80}, {x, 74}, {x + 3, 80}, {x + 3, 118}, {x - 3, 118}}, paint);
  // The sign on its post, in front of the plot.
  c.FillRect(69, 56, 75, 112, Rgba(120, 80, 50));
  // The board reaches down to y 66 and so hides the top of the post, which starts at 56.
  c.FillRoundRect(34, 8, 110, 66, 6, Rgba(150, 40, 30));
  c.FillRoundRect(37, 11, 107, 63, 4, Rgba(235, 85, 50));
  c.Label("FOR", 72, 15, 3, kWhite);
  c.Label("SALE", 72, 39, 3, kWhite);
  Road(c, 8);
  return c.ToSprite(kArtRoadTile);
}

// The parts the town level adds to the town buildings, drawn over a building's sprite.
engine::Sprite ChimneySprite() {
  ArtCanvas c(24, 48);
  c.FillRect(5, 8, 19, 48, Rgba(150, 70, 55));
  c.FillRect(3, 4, 21, 10, Rgba(100, 45, 38));
  for (int i = 0; i < 4; ++i) c.FillRect(5, 16 + float(i) * 8, 19, 17 + float(i) * 8, Rgba(120, 55, 45));
  return c.ToSprite(kArtChimney);
}

engine::Sprite SignSprite() {
  ArtCanvas c(64, 28);
  c.FillRoundRect(0, 0, 64, 28, 5, Rgba(90, 60, 35));
  c.FillRoundRect(2, 2, 62, 26, 4, Rgba(230, 190, 90));
  c.Label("OPEN", 32, 7, 2, Rgba(110, 60, 30));
  return c.ToSprite(kArtSign);
}

engine::Sprite WingSprite() {
  ArtCanvas c(48, 64);
  c.FillRect(2, 18, 46, 64, Rgba(225, 205, 170));
  c.FillPolygon({{0, 20}, {24, 2}, {48, 20}}, Rgba(120, 90, 160));
  c.FillRect(10, 30, 22, 42, Rgba(170, 220, 250));
  c.FillRect(28, 30, 40, 42, Rgba(170, 220, 250));
  c.FillRect(2, 60, 46, 64, Rgba(150, 135, 110));
  return c.ToSprite(kArtWing);
}

engine::Sprite FlagSprite() {
  ArtCanvas c(32, 48);
  c.FillRect(4, 2, 7, 48, Rgba(70, 70, 80));
  c.FillPolygon({{7, 4}, {30, 11}, {7, 20}}, Rgba(230, 60, 60));
  c.FillCircle(5.5f, 3, 3, kGold);
  return c.ToSprite(kArtFlag);
}

engine::Sprite CoinSprite() {
  ArtCanvas c(64, 64);
  // The face is 1 px higher than the darker disc behind it, so the rim is 2 px at the top and 4 at
  // the bottom and looks like the coin's thickness.
  c.FillCircle(32, 32, 30, Rgba(190, 130, 20));
  c.FillCircle(32, 31, 27, kGold);
  c.FillRing(32, 31, 22, 20, Rgba(200, 145, 25));
  c.Label("$", 32, 17, 4, Rgba(190, 130, 20));
  return c.ToSprite(kArtCoin);
}

engine::Sprite CashSprite() {
  ArtCanvas c(64, 64);
  // The picture is a green cut gem: the outline, a lighter top facet and a bright line across its
  // widest part at y 22.
  c.FillPolygon({{6, 22}, {18, 8}, {46, 8}, {58, 22}, {32, 58}}, Rgba(30, 150, 90));
  c.FillPolygon({{18, 8}, {46, 8}, {40, 22}, {24, 22}}, Rgba(90, 220, 150));
  c.Line(6, 22, 58, 22, 2, Rgba(160, 250, 200));
  return c.ToSprite(kArtCash);
}

engine::Sprite WarehouseSprite() {
  ArtCanvas c(64, 64);
  c.FillPolygon({{4, 26}, {32, 6}, {60, 26}}, Rgba(200, 70, 50));
  c.FillRect(10, 26, 54, 60, Rgba(220, 200, 160));
  c.FillRect(20, 36, 44, 60, Rgba(110, 80, 60));
  for (int i = 0; i < 3; ++i) c.Line(20, 42 + float(i) * 6, 44, 42 + float(i) * 6, 1.5f, Rgba(80, 55, 40));
  return c.ToSprite(kArtWarehouse);
}

}  // namespace

// Both the sprite from MakeItemIcon and the entry in ArtPaths take their path from here, so the
// two cannot drift apart. Id 7 gives "ItemIcons/7"; the id is not checked.
std::string ItemIconPath(int id) {
  return fmt::format("ItemIcons/{}", id);
}

// Empty for an id outside 1 to kItemIconCount. The view points at a string literal, so it stays
// valid for the whole run.
std::string_view ItemIconLabel(int id) {
  if (id < 1 || id > kItemIconCount) return {};
  return kLabels[static_cast<std::size_t>(id)];
}

// Unlike ItemIconLabel this does not check the id, and one outside the table would read past
// kBackgrounds; DrawArt passes 1 to kItemIconCount. For id 7 the entry {10, 0} gives hue 0.625,
// saturation 0.30 and value 0.97, behind an iron ingot labelled FE.
engine::Sprite MakeItemIcon(int id) {
  ArtCanvas c(kItemIconSize, kItemIconSize);
  const auto [hue, band] = kBackgrounds[static_cast<std::size_t>(id)];
  const std::uint32_t bg = Hsv(float(hue) / 16.0f, kBandSat[band], kBandVal[band]);
  c.FillRoundRect(1, 1, 63, 63, 10, Shade(bg, 0.65f));
  c.FillRoundRect(3, 3, 61, 61, 8, bg);
  DrawShape(c, id);
  // The plate goes over the shape, so one that reaches below y 47, as the wrench's grip does by 1
  // px, ends up behind it. It is slightly transparent and dark enough for the white label.
  c.FillRoundRect(6, 47, 58, 62, 5, Rgba(20, 20, 30, 190));
  c.Label(ItemIconLabel(id), 32, 48, 2, kWhite);
  return c.ToSprite(ItemIconPath(id));
}

namespace {

using Drawer = engine::Sprite (*)();

// The pictures other than the icons and the sites' looks, in the order ArtPaths names them.
constexpr Drawer kDrawers[] = {
    LotTile,
    StreetTile,
    [] { return Panel(kArtQueueLine, Rgba(150, 156, 168), Rgba(90, 94, 104), 48, 8); },
    [] { return Panel(kArtOutputLine, Rgba(70, 130, 210), Rgba(40, 80, 150), 48, 8); },
    CoinSprite,
    CashSprite,
    WarehouseSprite,
    [] { return Building(kArtFactory, Rgba(200, 180, 150), Rgba(110, 120, 140), 0); },
    [] { return Building(kArtFactoryTall, Rgba(180, 190, 200), Rgba(90, 100, 130), 1); },
    [] { return Building(kArtHouse, Rgba(240, 220, 180), Rgba(190, 70, 60), 2); },
    [] { return Building(kArtHall, Rgba(235, 235, 240), Rgba(150, 150, 170), 3); },
    [] { return Building(kArtLaboratory, Rgba(220, 230, 240), Rgba(110, 160, 220), 4); },
    ChimneySprite,
    SignSprite,
    WingSprite,
    FlagSprite,
    [] { return Panel(kArtPanel, Rgba(246, 240, 226), Rgba(120, 96, 70)); },
    [] { return Panel(kArtPanelDark, Rgba(40, 44, 60, 220), Rgba(20, 22, 30, 230)); },
    [] { return Panel(kArtButton, Rgba(70, 140, 230), Rgba(30, 70, 140)); },
    [] { return Panel(kArtButtonGreen, Rgba(80, 190, 90), Rgba(30, 110, 40)); },
    [] { return Panel(kArtButtonRed, Rgba(220, 80, 70), Rgba(130, 30, 30)); },
    [] { return Panel(kArtSlot, Rgba(225, 215, 195), Rgba(160, 140, 110), 32, 6); },
    [] { return Panel(kArtBarBack, Rgba(50, 50, 60), Rgba(30, 30, 36), 24, 8); },
    [] { return Panel(kArtBarFill, Rgba(90, 210, 100), Rgba(40, 140, 50), 24, 8); },
    [] {
      return Symbol(kArtClose, Rgba(220, 70, 60), [](ArtCanvas& c) {
        c.Line(15, 15, 33, 33, 5, kWhite);
        c.Line(33, 15, 15, 33, 5, kWhite);
      });
    },
    [] {
      return Symbol(kArtPlus, Rgba(80, 170, 90), [](ArtCanvas& c) {
        c.Line(24, 13, 24, 35, 5, kWhite);
        c.Line(13, 24, 35, 24, 5, kWhite);
      });
    },
    [] { return Symbol(kArtMinus, Rgba(200, 110, 60), [](ArtCanvas& c) { c.Line(13, 24, 35, 24, 5, kWhite); }); },
    [] {
      return Symbol(kArtZoomIn, Rgba(70, 140, 230), [](ArtCanvas& c) {
        c.FillRing(21, 21, 11, 7, kWhite);
        c.Line(29, 29, 37, 37, 5, kWhite);
        // This upright stroke turns the minus in the glass into a plus; ring, handle and level
        // stroke are the same as in the zoom-out symbol.
        c.Line(21, 16, 21, 26, 3, kWhite);
        c.Line(16, 21, 26, 21, 3, kWhite);
      });
    },
    [] {
      return Symbol(kArtZoomOut, Rgba(70, 140, 230), [](ArtCanvas& c) {
        c.FillRing(21, 21, 11, 7, kWhite);
        c.Line(29, 29, 37, 37, 5, kWhite);
        c.Line(16, 21, 26, 21, 3, kWhite);
      });
    },
    [] { return Symbol(kArtMusicOn, Rgba(120, 90, 200), NoteSymbol); },
    [] {
      return Symbol(kArtMusicOff, Rgba(110, 110, 120), [](ArtCanvas& c) {
        NoteSymbol(c);
        StrikeThrough(c);
      });
    },
    [] {
      return Symbol(kArtSoundOn, Rgba(230, 150, 40), [](ArtCanvas& c) {
        SpeakerSymbol(c);
        c.FillRing(26, 24, 12, 9, kWhite);
        // Paints out the ring's left part so that just the arc right of x 28 remains as a sound
        // wave. The colour must equal the disc's colour given to Symbol above, or the patch would
        // show. It also covers part of the speaker, which is why the speaker is drawn again after
        // it.
        c.FillRect(14, 8, 28, 40, Rgba(230, 150, 40));
        SpeakerSymbol(c);
      });
    },
    [] {
      return Symbol(kArtSoundOff, Rgba(110, 110, 120), [](ArtCanvas& c) {
        SpeakerSymbol(c);
        StrikeThrough(c);
      });
    },
    [] { return Symbol(kArtStar, Rgba(250, 200, 60), [](ArtCanvas& c) { Star(c, 24, 25, 16, kWhite); }); },
    [] {
      return Symbol(kArtCheck, Rgba(80, 180, 90), [](ArtCanvas& c) {
        c.Line(13, 25, 21, 33, 5, kWhite);
        c.Line(21, 33, 36, 16, 5, kWhite);
      });
    },
    [] {
      ArtCanvas sky(16, 64, Rgba(120, 190, 240));
      sky.ShadeVertical(0.85f, 1.1f);
      return sky.ToSprite(kArtSky);
    },
    [] {
      ArtCanvas ground(64, 32, Rgba(100, 170, 80));
      ground.FillRect(0, 0, 64, 4, Rgba(130, 200, 100));
      return ground.ToSprite(kArtGround);
    },
};

// Drawn after the sites' looks.
constexpr Drawer kLastDrawers[] = {
    [] {
      // A hot-air balloon: striped envelope, ropes and a wicker basket.
      ArtCanvas b(64, 96);
      // The three ellipses have the same centre and height but narrow from 28 to 16 to 6, so the
      // stripes meet at the top and bottom like the seams of a round envelope.
      b.FillEllipse(32, 30, 28, 30, Rgba(220, 70, 60));
      b.FillEllipse(32, 30, 16, 30, Rgba(250, 200, 70));
      b.FillEllipse(32, 30, 6, 30, Rgba(220, 70, 60));
      b.Line(14, 50, 24, 78, 2, Rgba(90, 70, 50));
      b.Line(50, 50, 40, 78, 2, Rgba(90, 70, 50));
      // The basket starts at y 76, above the ropes' ends at 78, and covers them.
      b.FillRoundRect(22, 76, 42, 92, 3, Rgba(150, 100, 50));
      return b.ToSprite(kArtBalloon);
    },
    [] {
      // The house banner: a dark strip with a gold rim, stretched along the screen's bottom.
      ArtCanvas banner(64, 16, Rgba(30, 40, 70));
      banner.FillRect(0, 0, 64, 2, Rgba(240, 190, 60));
      // Runs after the gold rim is in place, so the rim is shaded together with the strip.
      banner.ShadeVertical(1.15f, 0.8f);
      return banner.ToSprite(kArtBanner);
    },
    [] {
      return Symbol(kArtVideo, Rgba(230, 150, 40), [](ArtCanvas& c) {
        c.FillRoundRect(9, 14, 31, 34, 4, kWhite);
        c.FillPolygon({{31, 20}, {40, 15}, {40, 33}, {31, 28}}, kWhite);
      });
    },
};

// Taken from the table itself, so ArtCount and DrawArt follow when a drawer is added; the path
// list in ArtPaths has to be extended by hand.
constexpr std::size_t kDrawerCount = std::size(kDrawers);
constexpr std::size_t kLastDrawerCount = std::size(kLastDrawers);

}  // namespace

// The number of valid indices for DrawArt; both must name the same four ranges.
std::size_t ArtCount() {
  return std::size_t(kItemIconCount) + kDrawerCount + std::size_t(kSiteArtProducts) + kLastDrawerCount;
}

// Draws the picture afresh at each call and keeps nothing. Index 0 is the icon of item 1. kDrawers
// holds 37 entries, so kItemIconCount gives the lot, kItemIconCount + 36 the ground, and the next
// index the look of product 1.
engine::Sprite DrawArt(std::size_t index) {
  if (index < std::size_t(kItemIconCount)) return MakeItemIcon(int(index) + 1);
  // The index is unsigned, so a range's length may be taken off just after the check above has
  // shown that the index lies beyond that range; otherwise it would wrap to a huge number.
  index -= std::size_t(kItemIconCount);
  if (index < kDrawerCount) return kDrawers[index]();
  index -= kDrawerCount;
  if (index < std::size_t(kSiteArtProducts)) return MakeSiteArt(int(index) + 1);
  index -= std::size_t(kSiteArtProducts);
  if (index < kLastDrawerCount) return kLastDrawers[index]();
  // An index of ArtCount() or more gives an empty sprite without a path.
  return {};
}

void RegisterArt(engine::Resources& res) {
  for (std::size_t i = 0, n = ArtCount(); i < n; ++i) res.AddSprite(DrawArt(i));
}

// The position of a path here is the index DrawArt takes for that picture. The literal list below
// therefore follows kDrawers entry by entry, beginning with the lot before the street.
std::vector<std::string> ArtPaths() {
  std::vector<std::string> paths;
  for (int id = 1; id <= kItemIconCount; ++id) paths.push_back(ItemIconPath(id));
  for (const char* p :
       {kArtRoadTile, kArtStreet,      kArtQueueLine, kArtOutputLine, kArtCoin,       kArtCash,        kArtWarehouse,
        kArtFactory,  kArtFactoryTall, kArtHouse,     kArtHall,       kArtLaboratory, kArtChimney,     kArtSign,
        kArtWing,     kArtFlag,        kArtPanel,     kArtPanelDark,  kArtButton,     kArtButtonGreen, kArtButtonRed,
        kArtSlot,     kArtBarBack,     kArtBarFill,   kArtClose,      kArtPlus,       kArtMinus,       kArtZoomIn,
        kArtZoomOut,  kArtMusicOn,     kArtMusicOff,  kArtSoundOn,    kArtSoundOff,   kArtStar,        kArtCheck,
        kArtSky,      kArtGround})
    paths.emplace_back(p);
  // Products count from 1, as in DrawArt, which adds 1 to its remaining index before calling
  // MakeSiteArt.
  for (int product = 1; product <= kSiteArtProducts; ++product) paths.push_back(SiteArtPath(product));
  // These three match kLastDrawers and stay behind the sites' looks, as that table is the last
  // range of the index.
  for (const char* p : {kArtBalloon, kArtBanner, kArtVideo}) paths.emplace_back(p);
  return paths;
}
