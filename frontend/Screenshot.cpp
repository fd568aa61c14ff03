#include "frontend/Screenshot.h"

#include <SDL2/SDL_image.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "frontend/Renderer.h"

namespace frontend {

bool Screenshot(SDL_Renderer* renderer, const std::string& path) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
            IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) engine::Log::Warning("screenshot " + path + " failed: " + SDL_GetError());
  SDL_FreeSurface(s);
  return ok;
}

std::string RenderToPng(engine::Engine& engine, const std::string& path, int width, int height) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return "bad picture size";
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return std::string("no surface: ") + SDL_GetError();
  std::string error;
  if (SDL_Renderer* sr = SDL_CreateSoftwareRenderer(surface)) {
    {
      Renderer r(sr);
      r.Draw(engine, engine.time.realtimeSinceStartup);
      SDL_RenderPresent(sr);
    }
    SDL_DestroyRenderer(sr);
    if (IMG_SavePNG(surface, path.c_str()) != 0) error = "cannot write " + path + ": " + IMG_GetError();
  } else {
    error = std::string("no software renderer: ") + SDL_GetError();
  }
  SDL_FreeSurface(surface);
  return error;
}

}  // namespace frontend
