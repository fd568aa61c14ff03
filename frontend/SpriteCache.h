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

 private:
  SDL_Renderer* sdl_;
  std::map<const engine::Sprite*, SDL_Texture*> sprites_;
};

}  // namespace frontend
