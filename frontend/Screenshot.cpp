/*
 * Saves pictures as PNG by two routes that share one lazily loaded writer: reading back what a
 * live renderer has drawn, or drawing the scene afresh into a memory surface. Failures travel
 * through SDL's error string, which both routes put into their messages.
 */
#include "frontend/Screenshot.h"

#include <SDL2/SDL_image.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SharedLibrary.h"
#include "frontend/Renderer.h"

namespace frontend {

namespace {

// The PNG writer is loaded at the first screenshot: most runs take none, and the image
// library and the codecs it brings would lengthen every start.
using SavePng = decltype(&IMG_SavePNG);

SavePng PngWriter(std::string& error) {
  static std::string loadError;
  // Runs once, so a failed load is remembered: later calls get the same `loadError` without
  // another try.
  static const SavePng save = [] {
    engine::SharedLibrary lib("libSDL2_image-2.0.so.0", "PNG writer");
    SavePng fn = nullptr;
    lib.Bind(fn, "IMG_SavePNG");
    if (!lib.ok()) loadError = lib.error();
    return lib.ok() ? fn : nullptr;
  }();
  if (!save) error = loadError;
  return save;
}

// Returns 0 on success, as IMG_SavePNG does; a missing library becomes an SDL error, so callers
// handle both failures alike.
int WritePng(SDL_Surface* surface, const std::string& path) {
  std::string error;
  const SavePng save = PngWriter(error);
  if (save) return save(surface, path.c_str());
  SDL_SetError("%s", error.c_str());
  return -1;
}

}  // namespace

bool Screenshot(SDL_Renderer* renderer, const std::string& path) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
            WritePng(s, path) == 0;
  if (!ok) engine::Log::Warning("screenshot " + path + " failed: " + SDL_GetError());
  SDL_FreeSurface(s);
  return ok;
}

std::string RenderToPng(engine::Engine& engine, const std::string& path, int width, int height) {
  // At the limit, 8192 x 8192 at 4 bytes a pixel, the surface takes 256 MiB.
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return "bad picture size";
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return std::string("no surface: ") + SDL_GetError();
  std::string error;
  if (SDL_Renderer* sr = SDL_CreateSoftwareRenderer(surface)) {
    {
      Renderer r(sr);
      r.Draw(engine, engine.time.realtimeSinceStartup);
      // SDL may queue draw calls; presenting flushes them into `surface` before it is written. The
      // inner scope then ends `r` before `sr`, which it was built on, is destroyed.
      SDL_RenderPresent(sr);
    }
    SDL_DestroyRenderer(sr);
    if (WritePng(surface, path) != 0) error = "cannot write " + path + ": " + IMG_GetError();
  } else {
    error = std::string("no software renderer: ") + SDL_GetError();
  }
  SDL_FreeSurface(surface);
  return error;
}

}  // namespace frontend
