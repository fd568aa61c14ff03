#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

#include "engine/DrawOrder.h"
#include "frontend/LayerCache.h"
#include "frontend/Viewport.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace frontend {

// The last object in drawing order whose own picture is a see-through fill over the
// whole canvas (a dialog's dim): what lies under it, dimmed, is kept as one opaque
// picture, so that a frame copies it instead of blending the dim anew.
class Backdrop {
 public:
  explicit Backdrop(SDL_Renderer* sdl) : sdl_(sdl) {}
  ~Backdrop();
  Backdrop(const Backdrop&) = delete;
  Backdrop& operator=(const Backdrop&) = delete;

  // Finds this frame's dim and decides whether its kept picture still holds (use()) or
  // is to be captured once the dim is drawn (capture()).
  void Plan(const engine::GameObject& root, const Viewport& vp, LayerCache& layers);
  // No dim this frame (the cache is off).
  void Clear() {
    depth_ = 0;
    use_ = capture_ = false;
  }
  bool active() const { return depth_ > 0; }
  // The dim and its parents up to the root.
  bool OnPath(const engine::GameObject& obj) const;
  bool IsDimObject(const engine::GameObject& obj) const { return depth_ > 0 && &obj == path_[depth_ - 1]; }
  // This frame: copy the backdrop and skip what it holds, or capture it after the dim.
  bool use() const { return use_; }
  // An object whose own picture is a see-through colour over the whole canvas of `vp`.
  static bool IsDim(const engine::GameObject& obj, const Viewport& vp);
  bool capture() const { return capture_; }
  // Copies the kept picture onto the canvas.
  void Copy();
  // Keeps what the canvas of `vp` shows now; false when nothing was kept.
  bool Capture(const Viewport& vp);
  // Everything drawn from here on lies over the backdrop.
  void Passed() { use_ = false; }
  // The part `r` (pixels) of the kept picture onto the canvas, and the frame's walk is to
  // skip what the picture holds again.
  void CopyPart(const SDL_Rect& r);
  template <class F>
  void ForEachOnPath(F&& f) const {
    for (int d = 0; d < depth_; ++d) f(*path_[d]);
  }
  // The roots of the subtrees drawn over the backdrop, in drawing order: the dim's
  // children, and what follows the dim and each of its parents.
  template <class F>
  void ForEachOver(F&& f) const {
    if (depth_ == 0) return;
    engine::ForEachInDrawOrder(*path_[depth_ - 1], f);
    for (int d = depth_ - 2; d >= 0; --d) {
      bool passed = false;
      engine::ForEachInDrawOrder(*path_[d], [&](const engine::GameObject& c) {
        if (passed) f(c);
        passed |= &c == path_[d + 1];
      });
    }
  }

 private:
  SDL_Renderer* sdl_;
  // The dim and its parents up to the root (the dim last); empty when there is none.
  static constexpr int kMaxDepth = 32;
  const engine::GameObject* path_[kMaxDepth] = {};
  int depth_ = 0;
  std::uint64_t key_ = 0;  // what this frame's backdrop would show
  struct Picture {
    SDL_Texture* tex = nullptr;
    std::uint64_t key = 0;
    SDL_Rect at{};
  } picture_;
  bool use_ = false;
  bool capture_ = false;
};

}  // namespace frontend
