#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/SpareNodes.h"
#include "engine/Widgets.h"
#include "frontend/Viewport.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace frontend {

// What the renderer knows of each visible subtree between frames, and the pictures of the
// subtrees that held still: fingerprints and bounds are surveyed every frame, a picture is
// stored once drawn and copied from then on.
class LayerCache {
 public:
  // What the renderer knows of a subtree between frames: a fingerprint of what it draws,
  // how many drawn frames in a row it held, where it draws, and its cached picture.
  struct Layer {
    std::uint64_t stamp = 0;
    int steady = 0;
    bool animated = false;
    bool seen = false;
    SDL_FRect bounds{};  // pixels; w <= 0: draws nothing
    SDL_Texture* tex = nullptr;
    std::uint64_t texStamp = 0;
    SDL_Rect at{};
    // The part of the picture without any transparency (texture pixels), copied unblended.
    SDL_Rect core{};
    Viewport texVp;
    long long used = 0;
    // A fingerprint of what the object draws itself, where, and which children it draws.
    std::uint64_t own = 0;
    // The same as the survey before this one found them; all zero when it did not see it.
    struct Before {
      std::uint64_t stamp = 0, own = 0;
      SDL_FRect bounds{};
    } before;
    long long surveyed = 0;
    // Draws only flat fills: copying a picture of it costs as much as drawing it.
    bool plain = false;
    // Its picture was found mostly see-through: its parts are kept one by one instead,
    // until it takes another size.
    bool sparse = false;
    // Worth drawing from a picture of its own this frame.
    bool Cacheable() const { return !animated && !plain && !sparse && steady >= 2; }
  };

  explicit LayerCache(SDL_Renderer* sdl) : sdl_(sdl) {}
  ~LayerCache();
  LayerCache(const LayerCache&) = delete;
  LayerCache& operator=(const LayerCache&) = delete;

  // Fingerprints and bounds of every visible subtree, bottom up, as drawn through `vp` in
  // `frame`; `plain`: the subtree draws only flat fills.
  std::uint64_t Survey(const engine::GameObject& obj, bool& animated, SDL_FRect& bounds, const Viewport& vp,
                       long long frame, bool& plain);
  // The subtree's layer; null when it was never surveyed (or dropped since).
  Layer* Find(const engine::GameObject& obj);
  // Makes what the renderer's target shows at 0, 0 (`at.w` by `at.h` pixels, drawn onto
  // clear black) the layer's picture, read straight into its texture; false when no
  // texture could be made, or when the picture is mostly see-through and not kept
  // (the layer is then sparse).
  bool Store(Layer& layer, SDL_Rect at, const Viewport& vp);
  // Copies a layer's picture shifted by dx, dy pixels from where it was drawn.
  void CopyLayer(const Layer& layer, int dx, int dy);
  // Objects gone or hidden for the last kCachedTextureFrames give their textures back.
  void EvictOld(long long frame);
  // Layers holding a picture, and the bytes of their pictures.
  int textures() const;
  std::size_t bytes() const;

 private:
  SDL_Renderer* sdl_;
  using LayerMap = std::unordered_map<const engine::GameObject*, Layer>;
  LayerMap layers_;
  // Layers dropped from the cache leave their nodes for the next new ones: panels that
  // come and go allocate nothing once these are warm.
  static constexpr std::size_t kSpareNodes = 256;
  engine::SpareNodes<LayerMap> spareLayers_{kSpareNodes};
  long long survey_ = 0;
  // A few rows of a picture being stored, read to learn where it was drawn.
  std::vector<std::uint32_t> band_;

  // The survey of `obj` placed at `at`.
  std::uint64_t SurveyTree(const engine::GameObject& obj, const engine::Placement& at, bool& animated,
                           SDL_FRect& bounds, const Viewport& vp, long long frame, bool& plain);
};

}  // namespace frontend
