#pragma once

#include <SDL2/SDL.h>

#include <map>

namespace engine {
struct Sprite;
}  // namespace engine

namespace frontend {

// The textures of the sprites drawn so far, each made at its first use and kept.
class SpriteCache {
 public:
  explicit SpriteCache(SDL_Renderer* sdl) : sdl_(sdl) {}
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // Null when the sprite holds no picture or no texture could be made.
  SDL_Texture* SpriteTexture(const engine::Sprite& s);
  // Copies the part `from` of `s`'s texture `tex` to `to`, as SDL_RenderCopy does. A part
  // that lies in the sprite's opaque middle (a panel's, stretched over most of it) is
  // copied without blending, which looks the same, and onto a software window from a
  // texture of the middle in the window's own format: the software renderer would
  // otherwise stretch it into a picture of the whole destination's size first (one of
  // another format, or one to blend), and copy that.
  void CopyPiece(SDL_Texture* tex, const engine::Sprite& s, const SDL_Rect& from, const SDL_Rect& to);

 private:
  struct Entry {
    SDL_Texture* tex = nullptr;
    SDL_Rect opaqueMiddle{};  // the sprite's middle inside its border when every pixel there is opaque
    // The opaque middle in the window's format; made when first drawn onto the window.
    SDL_Texture* onWindow = nullptr;
  };
  Entry Make(const engine::Sprite& s);
  // The window's pixel format when this draws onto a software window now, else 0.
  Uint32 WindowFormat();
  SDL_Texture* OnWindow(Entry& e, const engine::Sprite& s, SDL_Rect part);
  SDL_Renderer* sdl_;
  Uint32 windowFormat_ = 0;
  bool windowKnown_ = false;
  std::map<const engine::Sprite*, Entry> sprites_;
};

}  // namespace frontend
