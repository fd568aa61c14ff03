#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Math.h"
#include "engine/Widgets.h"
#include "frontend/Viewport.h"

namespace engine {
class Engine;
class GameObject;
struct Sprite;
class Text;
}  // namespace engine

namespace frontend {

// Draws the scene tree onto an SDL renderer: active objects only, parents before
// children, children in order; every rectangle from engine::WorldRect, so local scale
// and layout come out as the headless runs compute them. The canvas is letterboxed into
// the output. A scroll view clips what it holds to its rectangle.
class Renderer {
 public:
  // The font files tried in order for regular and bold text.
  static constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  // Colour of the bars around the canvas and of the canvas under the scene.
  static constexpr SDL_Color kBars{0, 0, 0, 255};
  static constexpr SDL_Color kCanvas{34, 38, 48, 255};

  explicit Renderer(SDL_Renderer* sdl);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws one frame (does not present). `seconds` drives the smoke's motion.
  void Draw(engine::Engine& engine, double seconds);
  const Viewport& viewport() const { return vp_; }
  SDL_Renderer* sdl() const { return sdl_; }
  // False when no font could be opened: texts are then not drawn.
  bool hasFont() const { return fontOk_; }

 private:
  // `cull`: skip the object (and what it holds) where it lies wholly outside the clip;
  // `cullChildren`: the same for its children (the items of a scroll view's content).
  void DrawObject(engine::Engine& engine, engine::GameObject& obj, double seconds, bool cull = false,
                  bool cullChildren = false);
  // The clip stack: a scroll view draws its children inside its rectangle, intersected
  // with the clips around it. PushClip is false when nothing is left to draw in.
  bool PushClip(SDL_FRect dst);
  void PopClip();
  bool MeetsClip(SDL_FRect dst) const;
  // The house ad's video: a panel with its countdown over the whole canvas.
  void DrawAd(engine::Engine& engine);
  // The house banner along the bottom of the canvas: 50 density-independent pixels high.
  void DrawBanner(engine::Engine& engine);
  void DrawImage(const engine::Sprite* sprite, SDL_FRect dst, engine::Color color, float fill, float scale);
  // A whole-sprite copy cut down to the part inside the clip rectangle.
  void CopyVisible(SDL_Texture* tex, const engine::Sprite& sprite, SDL_FRect dst);
  void DrawText(const engine::Text& text, SDL_FRect dst, float scale);
  void DrawSlider(engine::Engine& engine, float fraction, SDL_FRect dst, float scale);
  void DrawSmoke(engine::Vec2 at, engine::Color color, float scale, double seconds, const void* seed);
  SDL_FRect ToPixels(const engine::Rect& r) const;
  SDL_Texture* SpriteTexture(const engine::Sprite& s);
  TTF_Font* Font(int px, bool bold);
  SDL_Texture* TextTexture(const std::string& s, int px, bool bold, int& w, int& h);
  void EvictOldText();

  SDL_Renderer* sdl_;
  Viewport vp_;
  bool fontOk_ = false;
  bool ttfInit_ = false;
  long long frame_ = 0;
  std::vector<SDL_Rect> clips_;
  SDL_Texture* puff_ = nullptr;
  std::map<const engine::Sprite*, SDL_Texture*> sprites_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  struct CachedText {
    SDL_Texture* tex;
    int w, h;
    long long lastUsed;
  };
  std::map<std::tuple<std::string, int, bool>, CachedText> texts_;
  engine::Text bannerText_;
};

}  // namespace frontend
