#pragma once

#include <SDL2/SDL_ttf.h>

#include <string>

namespace frontend {

// The font library's calls that the text cache makes, each named without its "TTF_".
// clang-format off
#define FT_TTF_CALLS(X) \
  X(Init) X(Quit) X(OpenFont) X(CloseFont) X(SizeUTF8) X(RenderUTF8_Blended)
// clang-format on

// The calls of SDL_ttf, loaded at their first use: the font library brings a shaper and a
// rasteriser and the libraries they need, which the program's start would otherwise load
// before its first line runs. A window's start loads it on a thread of its own while the
// window opens and the game loads.
struct TtfLibrary {
#define FT_TTF_FIELD(name) decltype(&TTF_##name) name = nullptr;
  FT_TTF_CALLS(FT_TTF_FIELD)
#undef FT_TTF_FIELD

  // Loads the library once for the process (any thread; others wait for the first);
  // nullptr, with the reason in `error`, when it or one of its calls is missing.
  static const TtfLibrary* Load(std::string& error);
};

}  // namespace frontend
