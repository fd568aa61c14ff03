#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "engine/SpareNodes.h"

namespace frontend {

struct TtfLibrary;

// The fonts and the pictures of words, drawn white once and tinted when copied. Holds the
// font library open for as long as it lives.
class TextCache {
 public:
  // The font files tried in order for regular and bold text.
  static constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  // A word's picture, kept while it is drawn.
  struct CachedText {
    SDL_Texture* tex;
    int w, h;
    long long lastUsed;
  };

  // Without a renderer (`sdl` null) the words are drawn into pictures on the CPU, kept for
  // the cache of a window that adopts them (on a thread of its own, before the window has
  // its renderer: the first frame then only copies them).
  explicit TextCache(SDL_Renderer* sdl);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // False when the font library could not be started: no font opens then.
  bool ready() const { return ttfInit_; }
  TTF_Font* Font(int px, bool bold);
  // The word's picture at `px` pixels, made at its first use; marked used in `frame`.
  CachedText* TextEntry(std::string_view word, int px, bool bold, long long frame);
  // Drops the pictures not drawn in the last kCachedTextureFrames, and the adopted ones
  // that were never asked for.
  void EvictOld(long long frame);
  // Takes over the fonts and the words drawn by a cache without a renderer; `from` is left
  // empty. The two may not be used by two threads at once: one hands over to the other.
  void Adopt(TextCache& from);
  // Words drawn and not yet made pictures of a renderer.
  std::size_t prepared() const { return prepared_.size(); }
  // Words this cache drew itself for its renderer (not adopted ones).
  std::size_t drawnHere() const { return drawnHere_; }

 private:
  // The font library's one instance opens and closes fonts for one thread at a time; each
  // font is then used by its cache's thread alone.
  static std::mutex& OpeningFonts();
  void CloseFonts();

  SDL_Renderer* sdl_;
  const TtfLibrary* ttf_ = nullptr;
  bool ttfInit_ = false;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  using Key = std::tuple<std::string, int, bool>;
  using TextMap = std::map<Key, CachedText>;
  TextMap texts_;
  // Words drawn on the CPU, by this cache without a renderer or by one adopted.
  struct Prepared {
    SDL_Surface* surface;
    int w, h;
  };
  std::map<Key, Prepared> prepared_;
  // Words dropped from the cache leave their nodes for the next new ones: texts that come
  // and go allocate nothing once these are warm.
  static constexpr std::size_t kSpareNodes = 256;
  engine::SpareNodes<TextMap> spareTexts_{kSpareNodes};
  // The lookup key, built in a kept buffer.
  Key key_;
  std::size_t drawnHere_ = 0;
};

}  // namespace frontend
