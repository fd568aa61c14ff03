#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "frontend/TextCache.h"
#include "frontend/TextLayout.h"
#include "frontend/Viewport.h"

namespace engine {
class GameObject;
class Scene;
class Text;
}  // namespace engine

// Reads a scene as the window would show it at one output size and lists what a player
// could not read or press: two tap-taking parts on top of each other (unless the upper one
// lies on a dialog drawn above the lower), a tap-taking part over a text on the same
// layer, a text wider or taller than its rectangle or cut by the canvas edge, a text whose
// lines break badly, a labelled plate cut by a canvas edge nothing scrolls past. Texts are
// measured by the renderer's own layout, in the window's pixels.
class LayoutCheck {
 public:
  // A part as the check saw it: its scene path and its rectangle in window pixels.
  struct Part {
    std::string path;
    SDL_FRect rect{};
  };
  struct Fault {
    std::string what;
    Part a, b;
  };

  // The window's output size; the canvas is mapped into it as the window does.
  LayoutCheck(int windowWidth, int windowHeight);
  ~LayoutCheck();
  LayoutCheck(const LayoutCheck&) = delete;
  LayoutCheck& operator=(const LayoutCheck&) = delete;

  bool ready() const { return cache_ && cache_->ready(); }
  const frontend::Viewport& viewport() const { return vp_; }

  // A part that moves under the fixed ones by design (the town map, zoomed or scrolled
  // away from its first view): what lies in it is not checked against what lies outside
  // it, nor against the canvas edge it runs past.
  void SetMoving(const engine::GameObject* root) { moving_ = root; }

  // Every fault of the scene as it stands.
  std::vector<Fault> Check(const engine::Scene& scene);

  // Where the text's words are drawn, in window pixels (empty when it shows nothing).
  SDL_FRect InkRect(const engine::GameObject& obj);
  // The object's rectangle in window pixels.
  SDL_FRect PixelRectOf(const engine::GameObject& obj) const;

  // Where an arrow glyph (one of the four triangles) points from, in window pixels, and
  // which way it points (one of dx, dy is 0, the other 1 or -1; y grows downwards).
  struct Aim {
    float x, y, dx, dy;
  };
  Aim AimOf(const engine::GameObject& arrow);
  // What an arrow glyph points at: the first part its point meets, going its way from
  // its point, among the visible parts that show a picture or take taps and do not hold
  // the point (nullptr when it meets nothing).
  const engine::GameObject* PointedAt(const engine::Scene& scene, const engine::GameObject& arrow);

  // Why the text's lines break where no designer would break them (empty when they do
  // not): a wrapped paragraph that leaves one short word alone on its last line, under a
  // line of several words.
  std::string BadBreak(const engine::GameObject& obj);

  static std::string PathOf(const engine::GameObject& obj);
  static std::string Describe(const Fault& f);
  static std::string Describe(const SDL_FRect& r);

 private:
  struct Seen;
  void Walk(const engine::GameObject& obj, std::vector<const engine::GameObject*>& dialogs, bool clipped,
            const SDL_FRect* clip, std::vector<Seen>& taps, std::vector<Seen>& texts);

  frontend::Viewport vp_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<frontend::TextCache> cache_;
  std::unique_ptr<frontend::TextLayout> layout_;
  long long frame_ = 0;
  int order_ = 0;
  const engine::GameObject* moving_ = nullptr;
  std::vector<Seen> dims_;
  std::vector<Seen> plates_;
};
