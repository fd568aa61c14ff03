#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Resources.h"

// A small RGBA drawing surface for the sprites we make by code. Shapes are drawn from
// signed distances, so their edges come out smooth without supersampling.
class ArtCanvas {
 public:
  struct Pt {
    float x, y;
  };

  ArtCanvas(int width, int height, std::uint32_t fill = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  std::uint32_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }

  // Source-over blend of `rgba` (0xRRGGBBAA) with the given coverage 0..1.
  void Blend(int x, int y, std::uint32_t rgba, float coverage = 1.0f);

  void FillRect(float x0, float y0, float x1, float y1, std::uint32_t c);
  void FillRoundRect(float x0, float y0, float x1, float y1, float radius, std::uint32_t c);
  void FillCircle(float cx, float cy, float r, std::uint32_t c);
  void FillEllipse(float cx, float cy, float rx, float ry, std::uint32_t c);
  void FillRing(float cx, float cy, float rOuter, float rInner, std::uint32_t c);
  // A convex or concave polygon, points in order.
  void FillPolygon(const std::vector<Pt>& pts, std::uint32_t c);
  // A line with round caps.
  void Line(float x0, float y0, float x1, float y1, float width, std::uint32_t c);
  // A cog wheel: `teeth` teeth between rInner and rOuter, with a hole of rHole.
  void FillGear(float cx, float cy, float rOuter, float rInner, float rHole, int teeth, std::uint32_t c);
  // Upper-case text in the built-in 5x7 pixel font, centred on cx, top at y; `outline`
  // (when its alpha is not 0) is drawn one font pixel around every glyph pixel.
  void Label(std::string_view text, float cx, float y, int scale, std::uint32_t c, std::uint32_t outline = 0);
  // Vertical gradient over the whole canvas, kept inside the existing alpha.
  void ShadeVertical(float topFactor, float bottomFactor);

  engine::Sprite ToSprite(std::string path) const;

 private:
  template <class F>
  void FillSdf(float x0, float y0, float x1, float y1, std::uint32_t c, F&& sdf);

  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
};

// 0xRRGGBBAA from bytes.
constexpr std::uint32_t Rgba(int r, int g, int b, int a = 255) {
  return (std::uint32_t(r & 255) << 24) | (std::uint32_t(g & 255) << 16) | (std::uint32_t(b & 255) << 8) |
         std::uint32_t(a & 255);
}
// The colour with its RGB channels scaled by `factor` (above 1 lightens), alpha kept.
std::uint32_t Shade(std::uint32_t rgba, float factor);
// Hue 0..1, saturation and value 0..1, opaque.
std::uint32_t Hsv(float h, float s, float v);
