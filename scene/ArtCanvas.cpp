/*
 * Draws antialiased shapes and pixel-font text into a grid of 0xRRGGBBAA pixels. Filled shapes
 * supply a distance function, negative inside and positive outside, which FillSdf turns into
 * coverage per pixel; Label skips that step and plots square blocks. Both end in Blend, the one
 * place that clips and composites. The pixels are shared state, so later calls paint over earlier
 * ones, and ShadeVertical changes only what has been drawn before it.
 */
#include "scene/ArtCanvas.h"

#include <algorithm>
#include <cmath>

#include "scene/ArtFont.h"

namespace {

constexpr float kPi = 3.14159265f;

float Clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Signed distance from a point to a box centred on the origin with half sizes hx, hy. Outside, the
// two overshoots form a right triangle: (5, 6) against half sizes 2, 2 gives 3 and 4, so 5.
// Inside, the nearer side decides, as a negative number.
float BoxDistance(float px, float py, float hx, float hy) {
  const float dx = std::fabs(px) - hx;
  const float dy = std::fabs(py) - hy;
  const float ox = std::max(dx, 0.0f);
  const float oy = std::max(dy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f);
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
  const float len2 = bax * bax + bay * bay;
  // Clamping the projection to 0..1 gives round ends; a segment of no length skips the division
  // and becomes a point.
  const float h = len2 > 0 ? Clamp01((pax * bax + pay * bay) / len2) : 0.0f;
  const float dx = pax - bax * h, dy = pay - bay * h;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

std::uint32_t Shade(std::uint32_t rgba, float factor) {
  auto ch = [&](int shift) {
    const float v = float((rgba >> shift) & 255u) * factor;
    // The clamp keeps a lightened channel from spilling into its neighbour: 200 at factor 1.5
    // gives 300, stored as 255.
    return std::uint32_t(std::clamp(v, 0.0f, 255.0f)) << shift;
  };
  return ch(24) | ch(16) | ch(8) | (rgba & 255u);
}

std::uint32_t Hsv(float h, float s, float v) {
  // Hue wraps, so 1.25 and -0.75 both mean 0.25. At full saturation and value that gives hp 1.5
  // and x 0.5, hence red 128, green 255, blue 0.
  h = h - std::floor(h);
  const float c = v * s;
  const float hp = h * 6.0f;
  const float x = c * (1 - std::fabs(std::fmod(hp, 2.0f) - 1));
  float r = 0, g = 0, b = 0;
  if (hp < 1)
    r = c, g = x;
  else if (hp < 2)
    r = x, g = c;
  else if (hp < 3)
    g = c, b = x;
  else if (hp < 4)
    g = x, b = c;
  else if (hp < 5)
    r = x, b = c;
  else
    r = c, b = x;
  const float m = v - c;
  return Rgba(int((r + m) * 255 + 0.5f), int((g + m) * 255 + 0.5f), int((b + m) * 255 + 0.5f));
}

ArtCanvas::ArtCanvas(int width, int height, std::uint32_t fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), fill) {}

void ArtCanvas::Blend(int x, int y, std::uint32_t rgba, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const float sa = float(rgba & 255u) / 255.0f * Clamp01(coverage);
  if (sa <= 0) return;
  std::uint32_t& d = pixels_[static_cast<std::size_t>(y * width_ + x)];
  const float da = float(d & 255u) / 255.0f;
  // Colours are stored without premultiplied alpha, so the weighted sum below is divided by the
  // resulting alpha. Over a transparent pixel the source colour therefore comes through unchanged
  // rather than darkened.
  const float oa = sa + da * (1 - sa);
  auto ch = [&](int shift) {
    const float s = float((rgba >> shift) & 255u);
    const float t = float((d >> shift) & 255u);
    const float v = oa > 0 ? (s * sa + t * da * (1 - sa)) / oa : 0.0f;
    return std::uint32_t(std::clamp(v + 0.5f, 0.0f, 255.0f)) << shift;
  };
  d = ch(24) | ch(16) | ch(8) | std::uint32_t(std::clamp(oa * 255.0f + 0.5f, 0.0f, 255.0f));
}

template <class F>
void ArtCanvas::FillSdf(float x0, float y0, float x1, float y1, std::uint32_t c, F&& sdf) {
  // One pixel of margin around the bounds leaves room for the soft edge; clipping to the canvas
  // here keeps shapes partly or wholly outside it cheap.
  const int ix0 = std::max(0, int(std::floor(x0)) - 1);
  const int iy0 = std::max(0, int(std::floor(y0)) - 1);
  const int ix1 = std::min(width_, int(std::ceil(x1)) + 1);
  const int iy1 = std::min(height_, int(std::ceil(y1)) + 1);
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) {
      // Sampled at the pixel centre, the edge fades over one pixel. For a left edge at 10.25,
      // pixel 10 has its centre 0.25 inside and gets coverage 0.75.
      const float cov = Clamp01(0.5f - sdf(float(x) + 0.5f, float(y) + 0.5f));
      if (cov > 0) Blend(x, y, c, cov);
    }
}

void ArtCanvas::FillRect(float x0, float y0, float x1, float y1, std::uint32_t c) {
  FillRoundRect(x0, y0, x1, y1, 0, c);
}

void ArtCanvas::FillRoundRect(float x0, float y0, float x1, float y1, float radius, std::uint32_t c) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
  // Limits the radius to the shorter half side, since the box is shrunk by it and then grown back.
  // A 20 by 10 box asked for radius 8 gets 5 and becomes a capsule.
  radius = std::min({radius, hx, hy});
  FillSdf(x0, y0, x1, y1, c,
          [&](float px, float py) { return BoxDistance(px - cx, py - cy, hx - radius, hy - radius) - radius; });
}

void ArtCanvas::FillCircle(float cx, float cy, float r, std::uint32_t c) {
  FillEllipse(cx, cy, r, r, c);
}

void ArtCanvas::FillEllipse(float cx, float cy, float rx, float ry, std::uint32_t c) {
  // Scaling by the smaller radius makes the distance exact for circles but only approximate for
  // ellipses, whose edges are softer at the long ends.
  const float k = std::min(rx, ry);
  FillSdf(cx - rx, cy - ry, cx + rx, cy + ry, c, [&](float px, float py) {
    const float dx = (px - cx) / rx, dy = (py - cy) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1.0f) * k;
  });
}

void ArtCanvas::FillRing(float cx, float cy, float rOuter, float rInner, std::uint32_t c) {
  FillSdf(cx - rOuter, cy - rOuter, cx + rOuter, cy + rOuter, c, [&](float px, float py) {
    const float d = std::hypot(px - cx, py - cy);
    return std::max(d - rOuter, rInner - d);
  });
}

void ArtCanvas::FillPolygon(const std::vector<Pt>& pts, std::uint32_t c) {
  if (pts.size() < 3) return;
  float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
  for (auto& p : pts) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  FillSdf(x0, y0, x1, y1, c, [&](float px, float py) {
    float d = 1e9f;
    bool inside = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const Pt& a = pts[i];
      const Pt& b = pts[j];
      d = std::min(d, SegmentDistance(px, py, a.x, a.y, b.x, b.y));
      // Even-odd test: each edge crossed by a ray to the right flips the state. The height
      // comparison comes first, so a horizontal edge never reaches the division by its zero
      // height.
      if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -d : d;
  });
}

void ArtCanvas::Line(float x0, float y0, float x1, float y1, float width, std::uint32_t c) {
  const float h = width / 2;
  FillSdf(std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h, c,
          [&](float px, float py) { return SegmentDistance(px, py, x0, y0, x1, y1) - h; });
}

void ArtCanvas::FillGear(float cx, float cy, float rOuter, float rInner, float rHole, int teeth, std::uint32_t c) {
  FillSdf(cx - rOuter, cy - rOuter, cx + rOuter, cy + rOuter, c, [&](float px, float py) {
    const float dx = px - cx, dy = py - cy;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Where in one tooth period this angle falls: 0..1, a flat-topped tooth in the middle.
    float t = (std::atan2(dy, dx) / (2 * kPi) + 0.5f) * float(teeth);
    // Keeps the position within one tooth. Up to 0.2 from the middle is the flat top, beyond 0.3
    // the root, with a straight slope between: radii 10 and 8 give 9 at 0.25.
    t -= std::floor(t);
    const float edge = std::fabs(t - 0.5f);
    const float r = edge < 0.2f ? rOuter : (edge < 0.3f ? rOuter - (edge - 0.2f) / 0.1f * (rOuter - rInner) : rInner);
    return std::max(d - r, rHole - d);
  });
}

void ArtCanvas::Label(std::string_view text, float cx, float y, int scale, std::uint32_t c, std::uint32_t outline) {
  const int advance = (kArtFontWidth + 1) * scale;
  // Leaves out the gap after the last glyph so that the text centres on its visible width.
  const int total = int(text.size()) * advance - scale;
  const int left = int(std::lround(cx - float(total) / 2));
  const int top = int(std::lround(y));
  auto plot = [&](std::uint32_t col, int grow) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto& g = ArtGlyph(text[i]);
      const int gx = left + int(i) * advance;
      for (int row = 0; row < kArtFontHeight; ++row)
        for (int column = 0; column < kArtFontWidth; ++column) {
          // The highest of the font's column bits is the leftmost column.
          if (!(g[static_cast<std::size_t>(row)] & (1u << (kArtFontWidth - 1 - column)))) continue;
          for (int yy = -grow; yy < scale + grow; ++yy)
            for (int xx = -grow; xx < scale + grow; ++xx) Blend(gx + column * scale + xx, top + row * scale + yy, col);
        }
    }
  };
  // The whole outline goes down before any glyph, otherwise one letter's outline would cover its
  // neighbour. It grows by half the scale, but at least one canvas pixel.
  if (outline & 255u) plot(outline, std::max(1, scale / 2));
  plot(c, 0);
}

void ArtCanvas::ShadeVertical(float topFactor, float bottomFactor) {
  for (int y = 0; y < height_; ++y) {
    // The last row gets exactly bottomFactor; the minimum of 1 avoids dividing zero by zero on a
    // canvas one row high, which gets topFactor.
    const float f = topFactor + (bottomFactor - topFactor) * (float(y) / float(std::max(1, height_ - 1)));
    for (int x = 0; x < width_; ++x) {
      auto& p = pixels_[static_cast<std::size_t>(y * width_ + x)];
      p = Shade(p, f);
    }
  }
}

engine::Sprite ArtCanvas::ToSprite(std::string path) const {
  engine::Sprite s;
  s.path = std::move(path);
  s.width = width_;
  s.height = height_;
  s.rgba = pixels_;
  return s;
}
