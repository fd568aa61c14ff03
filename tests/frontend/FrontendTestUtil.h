#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "frontend/Screenshot.h"
#include "scene/UiParts.h"

// A picture read back for checks: RGBA bytes by pixel.
struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;
  bool ok() const { return w > 0; }
  const std::uint8_t* At(int x, int y) const { return &px[std::size_t((y * w + x) * 4)]; }
  // Pixels within `tol` of the colour in the region [x0,x1) x [y0,y1).
  int Count(int x0, int y0, int x1, int y1, int r, int g, int b, int tol = 40) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
        const auto* p = At(x, y);
        n += std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
      }
    return n;
  }
  // Columns spanned by pixels of the colour on row y, -1 when none.
  std::pair<int, int> SpanOnRow(int y, int r, int g, int b, int tol = 40) const {
    int lo = -1, hi = -1;
    for (int x = 0; x < w; ++x) {
      const auto* p = At(x, y);
      if (std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol) {
        if (lo < 0) lo = x;
        hi = x;
      }
    }
    return {lo, hi};
  }
};

inline Picture LoadPicture(const std::string& path) {
  Picture pic;
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return pic;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return pic;
  pic.w = s->w;
  pic.h = s->h;
  pic.px.resize(std::size_t(s->w * s->h * 4));
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&pic.px[std::size_t(y * s->w * 4)], static_cast<std::uint8_t*>(s->pixels) + y * s->pitch,
                std::size_t(s->w * 4));
  SDL_FreeSurface(s);
  return pic;
}

inline std::string TempPng(const std::string& name) {
  return std::string(FT_BINARY_DIR) + "/frontend_" + name + "_" + std::to_string(::getpid()) + ".png";
}

// Draws the engine's scene offscreen and reads it back.
inline Picture Shoot(engine::Engine& e, int w, int h, const std::string& name) {
  const std::string path = TempPng(name);
  const std::string err = frontend::RenderToPng(e, path, w, h);
  if (!err.empty()) return {};
  Picture p = LoadPicture(path);
  std::remove(path.c_str());
  return p;
}

// A UI object of the given size at a canvas position.
inline engine::GameObject& Box(engine::Engine& e, const std::string& name, engine::GameObject* parent, float x, float y,
                               float w, float h) {
  return UiParts(e).Node(name, parent, {x, y}, {w, h});
}
