#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/Widgets.h"
#include "frontend/Backdrop.h"
#include "frontend/LayerCache.h"
#include "frontend/Smoke.h"
#include "frontend/SpriteCache.h"
#include "frontend/TextCache.h"
#include "frontend/TextLayout.h"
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
  static constexpr const char* kFont = TextCache::kFont;
  static constexpr const char* kFontBold = TextCache::kFontBold;
  // Colour of the bars around the canvas and of the canvas under the scene.
  static constexpr SDL_Color kBars{0, 0, 0, 255};
  static constexpr SDL_Color kCanvas{34, 38, 48, 255};

  // The house banner along the bottom of the canvas on a screen `screenHeight` pixels
  // high at `dpi`: its strip in canvas units and its text (text, size, colour) in `text`.
  static engine::Rect BannerLook(int screenHeight, float dpi, engine::Text& text);

  explicit Renderer(SDL_Renderer* sdl);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws one frame (does not present). `seconds` drives the smoke's motion.
  void Draw(const engine::Engine& engine, double seconds);
  // The same over the last frame drawn, where that still shows in the target: under a
  // dialog's dim whose backdrop still holds, only the places of what changed are drawn
  // (true; redrawn() lists them), else the whole frame (false).
  bool DrawChanged(const engine::Engine& engine, double seconds);
  // A fingerprint of everything a frame would draw, without drawing: when it stays the
  // same, the last drawn frame still holds. `animated` tells whether what is shown moves
  // by itself (smoke, the ad's countdown), so that the next frames are drawn anyway.
  // After a whole frame drawn with the cache on, when only the smoke has moved since (the
  // stamp is the same): draws the smoke's places afresh at `seconds` over what the target
  // still shows, and nothing else. False, drawing nothing, when a whole frame is needed
  // (no such frame before it, another window size, a dim, the ad, smoke over much of
  // the canvas).
  bool RedrawSmoke(const engine::Engine& engine, double seconds);
  // The pixel rectangles the last RedrawSmoke or DrawChanged drew, which are all that
  // need showing.
  const std::vector<SDL_Rect>& redrawn() const { return redrawn_; }
  std::uint64_t Stamp(const engine::Engine& engine, bool& animated) const;
  // The same, with the walk over the scene left out while nothing it draws has changed since
  // the last call (engine::PictureChanges) and the window, the banner and the ad are as
  // they were: then the last walk's stamp and `animated` hold.
  std::uint64_t KeptStamp(const engine::Engine& engine, bool& animated);
  const Viewport& viewport() const { return vp_; }
  SDL_Renderer* sdl() const { return sdl_; }
  // False when no font could be opened: texts are then not drawn.
  bool hasFont() const { return fontOk_; }
  TextCache& text() { return textCache_; }
  // Parts of the scene that stay the same from frame to frame are drawn once into a
  // texture at their on-screen size and copied from then on (on by default).
  void SetCaching(bool on) { caching_ = on; }
  // Cached parts copied in the last frame, and cached textures rebuilt since the start.
  int cachedCopies() const { return cachedCopies_; }
  long long cacheBuilds() const { return cacheBuilds_; }
  // Pictures of parts the cache holds, and their bytes.
  int cachedTextures() const { return layers_.textures(); }
  std::size_t cachedBytes() const { return layers_.bytes(); }
  // The bytes the smoke's ready-made pictures, and what its places keep, hold.
  std::size_t smokeBytes() const;

 private:
  bool DrawFrame(const engine::Engine& engine, double seconds, bool inParts);
  // The places over the backdrop where what changed since the last frame drew or draws,
  // into redrawn_; false when the frame is to be drawn whole.
  bool FindChanged();
  // Draws the places in redrawn_ over the backdrop's picture.
  void DrawParts(const engine::Engine& engine, double seconds);
  // `parent`: where the object's parent lies (the walk places each object from it).
  // `cull`: skip the object (and what it holds) where it lies wholly outside the clip;
  // `cullChildren`: the same for its children (the items of a scroll view's content).
  void DrawObject(const engine::Engine& engine, const engine::GameObject& obj, const engine::Placement& parent,
                  double seconds, bool cull = false, bool cullChildren = false);
  // The same, never from the cache, for the object placed at `at`.
  void DrawObjectDirect(const engine::Engine& engine, const engine::GameObject& obj, const engine::Placement& at,
                        double seconds, bool cull = false, bool cullChildren = false);
  // The clip stack: a scroll view draws its children inside its rectangle, intersected
  // with the clips around it. PushClip is false when nothing is left to draw in.
  bool PushClip(SDL_FRect dst);
  void PopClip();
  bool MeetsClip(SDL_FRect dst) const;

  // While redrawing the smoke's places: copies a layer's picture only where its parts
  // draw inside the clip. ReachInClip joins those parts' bounds into `box`, looking
  // `depth` levels into objects that draw nothing themselves.
  void CopyLayerPart(const engine::GameObject& obj, const LayerCache::Layer& layer);
  void ReachInClip(const engine::GameObject& obj, const LayerCache::Layer& layer, SDL_FRect& box, int depth);
  // Draws `draw` (the viewport moved to `at`, in pixels) onto clear black and makes it
  // `layer`'s picture; false when it cannot.
  template <typename DrawFn>
  bool StoreDrawn(LayerCache::Layer& layer, SDL_Rect at, DrawFn&& draw);
  // Draws the subtree into its layer's texture; false when it cannot.
  bool BuildLayer(const engine::Engine& engine, const engine::GameObject& obj, LayerCache::Layer& layer,
                  double seconds);
  // The house ad's video: a panel with its countdown over the whole canvas.
  void DrawAd(const engine::Engine& engine);
  // The house banner along the bottom of the canvas: 50 density-independent pixels high.
  void DrawBanner(const engine::Engine& engine);
  void DrawImage(const engine::Sprite* sprite, SDL_FRect dst, engine::Color color, float fill, float scale);
  // The last of `obj`'s children in draw order (`obj` placed at `at`) whose own picture
  // hides the whole clip without a see-through pixel, as the title hides the town: what
  // its earlier siblings draw is never seen, and they are not drawn. Null when none does,
  // and while anything but a whole frame is drawn. Looked for near the root only.
  const engine::GameObject* CoverAmong(const engine::GameObject& obj, const engine::Placement& at);
  bool Hides(const engine::GameObject& obj, const engine::Placement& at, const SDL_Rect& clip);
  // A whole-sprite copy cut down to the part inside the clip rectangle.
  void CopyVisible(SDL_Texture* tex, const engine::Sprite& sprite, SDL_Rect dst);
  // Whether `sprite` changes so little from a texel to its neighbours that the nearest
  // texel is as good as the blend of the nearest four (kSmoothStep a channel at most),
  // found once a sprite. A smooth picture (the sky's gradient) is stretched without the
  // software renderer's linear filter, which copies the whole stretch through a picture
  // of its own.
  bool Smooth(const engine::Sprite& sprite);
  static constexpr int kSmoothStep = 3;
  std::unordered_map<const engine::Sprite*, bool> smooth_;
  void DrawText(const engine::Text& text, SDL_FRect dst, float scale);
  void DrawSlider(const engine::Engine& engine, float fraction, SDL_FRect dst, float scale);
  // Draws the puffs at `seconds` (with `draw` false only finds them); returns the pixels
  // they cover.
  SDL_Rect DrawSmoke(engine::Vec2 at, engine::Color color, float scale, double seconds, const void* seed,
                     bool draw = true);
  SDL_FRect ToPixels(const engine::Rect& r) const;
  // True when `obj` is one of the parents of the first smoke of the place being redrawn.
  bool OnWayToFirst(const engine::GameObject& obj) const;
  // Keeps the pixels of the place being redrawn, when the smoke drawn next over `area` is
  // the first to reach it.
  void KeepUnder(const engine::GameObject& emitter, SDL_FRect area);
  // The smoke's places give back what they keep, and are kept anew when next redrawn.
  void ReleasePlaces();
  void EvictOldText();

  SDL_Renderer* sdl_;
  Viewport vp_;
  bool fontOk_ = false;
  long long frame_ = 0;
  // The layer cache's clock: a step a drawn frame, or kAgeRate a second between frames.
  static constexpr double kAgeRate = 30;
  long long age_ = 0;
  double agedAt_ = 0;
  std::vector<SDL_Rect> clips_;
  Puffs puffs_;
  SpriteCache sprites_;
  TextCache textCache_;
  TextLayout layout_;  // draws its words from textCache_
  LayerCache layers_;
  bool caching_ = true;
  // What the last KeptStamp walked: the stamp, at which count of picture changes and around
  // which window, banner and ad.
  struct Kept {
    bool valid = false, animated = false;
    std::uint64_t stamp = 0, changes = 0, around = 0;
  } kept_;
  // A fingerprint of what a frame draws around the scene: the window's size, the canvas,
  // whether parts are cached, the banner and the ad's countdown. Sets the output size.
  std::uint64_t Surroundings(const engine::Engine& engine, int& w, int& hgt) const;
  // The stamp's walk over the scene, in the surroundings `around` of a w x hgt output.
  std::uint64_t Walk(const engine::Engine& engine, std::uint64_t around, int w, int hgt, bool& animated) const;
  Backdrop backdrop_;
  Viewport frameVp_;  // the viewport of the frame being drawn, also while a layer is built
  int building_ = 0;
  int cachedCopies_ = 0;
  long long cacheBuilds_ = 0;
  // Where the smoke of the last whole frame may draw (pixels), and whether that frame is
  // one that RedrawSmoke may draw over.
  std::vector<SDL_FRect> smokeAreas_;
  bool wholeFrame_ = false;
  bool redrawing_ = false;
  std::uint64_t bannerKey_ = 0;  // the banner as the last frame drew it
  std::vector<SDL_Rect> redrawn_;
  // A place redrawn for the smoke keeps what lies under the first smoke that reaches it
  // (all that is drawn before it there holds still), so that later redraws start there.
  struct SmokePlace {
    SDL_Rect at{};
    SDL_Texture* under = nullptr;
    int w = 0, h = 0;
    const engine::GameObject* first = nullptr;
    std::array<const engine::GameObject*, 32> way{};  // its parents, nearest first
    int depth = 0;
    bool held = false;
    // Nothing but the first smoke's puffs moves over what is kept (`quiet`): the next step
    // needs only the kept picture back where its puffs were (`puffed`), the puffs drawn
    // again and what lies over them (`over`, when anything does), without a walk. The
    // first smoke as it was drawn:
    bool quiet = false;
    bool marked = false;
    long long mark = 0;       // drawCalls_ after its puffs
    long long smokeMark = 0;  // smokeCalls_ after its puffs
    // What is drawn over the first smoke there (bars, labels, the banner: no other smoke),
    // kept while it holds still as a layer's picture.
    bool covered = false;
    LayerCache::Layer over;
    engine::Vec2 from{};
    engine::Color color;
    float scale = 0;
    const void* seed = nullptr;
    SDL_Rect puffed{};
  };
  // Counts the drawing calls (images, texts, copies, smoke), so that a place knows whether
  // anything besides its first smoke drew into it.
  long long drawCalls_ = 0;
  long long smokeCalls_ = 0;  // the smoke drawn inside the clip, of those
  std::vector<SmokePlace> places_;
  SmokePlace* place_ = nullptr;  // the place being redrawn
  // A quiet place's step: its kept picture back where its puffs were and will be, the puffs
  // drawn again; `shown` becomes what changed.
  void RedrawPuffs(SmokePlace& place, double seconds, SDL_Rect& shown);
  // Draws what lies over the first smoke of the place being redrawn into its `over`;
  // false when it cannot.
  bool KeepOver(const engine::Engine& engine, double seconds);
  // The scene drawn from the root, nothing of it before `first` when given, and the banner
  // over it: a place redrawn under a dim or for the smoke, and what KeepOver keeps.
  void DrawCanvasFrom(const engine::Engine& engine, const engine::GameObject* first, double seconds);
  bool covering_ = false;  // while KeepOver draws
  // While set, the walk draws nothing until this emitter's smoke.
  const engine::GameObject* skipTo_ = nullptr;
  engine::Text bannerText_;
};

}  // namespace frontend
