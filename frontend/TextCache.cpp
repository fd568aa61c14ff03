/*
 * Turns words into white textures, looked up by text, size and weight, with fonts opened on demand
 * through SDL_ttf. With a renderer, a new word's texture comes from a surface already prepared, or
 * from one drawn on the spot; without one, the surface waits in prepared_ until Adopt hands it to
 * another cache. TextEntry and EvictOld must be given the same frame counter, since age is judged
 * by the stamp left on each entry. Starting and stopping the library and opening and closing fonts
 * share one mutex across the caches.
 */
#include "frontend/TextCache.h"

#include <algorithm>
#include <mutex>

#include "engine/Log.h"
#include "frontend/CachedTexture.h"
#include "frontend/TtfLibrary.h"

namespace frontend {

TextCache::TextCache(SDL_Renderer* sdl) : sdl_(sdl) {
  std::string error;
  ttf_ = TtfLibrary::Load(error);
  // TTF_Init counts its callers, so every renderer holds the library open for itself.
  if (ttf_ && [this] {
        const std::lock_guard lock(OpeningFonts());
        return ttf_->Init() == 0;
      }()) {
    ttfInit_ = true;
  } else {
    engine::Log::Warning("text drawing off: " + (ttf_ ? std::string(TTF_GetError()) : error));
  }
}

TextCache::~TextCache() {
  for (auto& [_, t] : texts_) SDL_DestroyTexture(t.tex);
  for (auto& [_, p] : prepared_) SDL_FreeSurface(p.surface);
  // CloseFonts locks the same non-recursive mutex, so it has to run before the lock below is
  // taken, and the fonts must be closed before the library quits.
  CloseFonts();
  const std::lock_guard lock(OpeningFonts());
  if (ttfInit_) ttf_->Quit();
}

std::mutex& TextCache::OpeningFonts() {
  static std::mutex opening;
  return opening;
}

void TextCache::CloseFonts() {
  const std::lock_guard lock(OpeningFonts());
  for (auto& [_, f] : fonts_)
    if (f) ttf_->CloseFont(f);
  fonts_.clear();
}

TTF_Font* TextCache::Font(int px, bool bold) {
  px = std::clamp(px, 1, 400);
  auto key = std::make_pair(px, bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  if (!ttfInit_) return nullptr;
  TTF_Font* f = nullptr;
  {
    const std::lock_guard lock(OpeningFonts());
    f = ttf_->OpenFont(bold ? kFontBold : kFont, px);
    if (!f && bold) f = ttf_->OpenFont(kFont, px);
  }
  // A failed open is stored as null too, so the files are not tried again for this size and
  // weight.
  fonts_[key] = f;
  return f;
}

TextCache::CachedText* TextCache::TextEntry(std::string_view word, int px, bool bold, long long frame) {
  // The key is built in a kept buffer: a word seen before costs no allocation.
  auto& key = key_;
  std::get<0>(key).assign(word);
  std::get<1>(key) = px;
  std::get<2>(key) = bold;
  const std::string& s = std::get<0>(key);
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    CachedText c{nullptr, 0, 0, frame};
    SDL_Surface* surf = nullptr;
    if (auto p = prepared_.find(key); p != prepared_.end() && sdl_) {
      surf = p->second.surface;
      c.w = p->second.w, c.h = p->second.h;
      prepared_.erase(p);
    } else if (TTF_Font* f = Font(px, bold)) {
      ttf_->SizeUTF8(f, s.c_str(), &c.w, &c.h);
      surf = ttf_->RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
      if (sdl_) ++drawnHere_;
    }
    if (surf && !sdl_) {
      prepared_.emplace(key, Prepared{surf, c.w, c.h});
    } else if (surf) {
      c.tex = SDL_CreateTextureFromSurface(sdl_, surf);
      if (c.tex) SDL_SetTextureBlendMode(c.tex, SDL_BLENDMODE_BLEND);
      SDL_FreeSurface(surf);
    }
    // The entry goes in even with a null texture, so the word is not drawn again while it stays.
    it = spareTexts_.Take(texts_, key);
    it->second = c;
  }
  it->second.lastUsed = frame;
  return &it->second;
}

void TextCache::EvictOld(long long frame) {
  spareTexts_.EraseIf(texts_, [frame](CachedText& t) { return ReleaseIfUnused(t.tex, t.lastUsed, frame); });
  if (!sdl_ || prepared_.empty()) return;
  for (auto& [_, p] : prepared_) SDL_FreeSurface(p.surface);
  prepared_.clear();
}

void TextCache::Adopt(TextCache& from) {
  // Null marks a font as handed over: CloseFonts then closes just those this cache already had an
  // entry for.
  for (auto& [key, f] : from.fonts_)
    if (fonts_.emplace(key, f).second) f = nullptr;
  from.CloseFonts();
  for (auto& [key, p] : from.prepared_)
    if (texts_.count(key) || !prepared_.emplace(key, p).second) SDL_FreeSurface(p.surface);
  from.prepared_.clear();
}

}  // namespace frontend
