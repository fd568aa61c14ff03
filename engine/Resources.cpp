/*
 * Owns sprites and clips on the heap, keyed by path, and lends out plain pointers to them. Those
 * pointers stay valid while the registry grows, since map entries hold only the owning pointer and
 * registered items are never replaced.
 */
#include "engine/Resources.h"

#include "engine/Log.h"

namespace engine {

const Sprite* Resources::AddSprite(Sprite s) {
  // Images keep the sprite they were given: replacing it would free one still drawn.
  if (sprites_.contains(s.path)) {
    Log::Warning("Resources: a second sprite for '" + s.path + "' is refused; the first stays");
    return nullptr;
  }
  auto owned = std::make_unique<Sprite>(std::move(s));
  const Sprite* ptr = owned.get();
  // The key is copied from the sprite's own path, which stays in place because moving the owner
  // does not move the sprite.
  sprites_.emplace(owned->path, std::move(owned));
  return ptr;
}

const AudioClip* Resources::AddClip(AudioClip c) {
  // Likewise for clips: an audio source may be playing the first.
  if (clips_.contains(c.path)) {
    Log::Warning("Resources: a second clip for '" + c.path + "' is refused; the first stays");
    return nullptr;
  }
  auto owned = std::make_unique<AudioClip>(std::move(c));
  const AudioClip* ptr = owned.get();
  clips_.emplace(owned->path, std::move(owned));
  return ptr;
}

// Pointers lent by `other` stay valid for whatever moves over. Where a path exists in both, this
// registry's item wins without a warning, and the clearing below frees the other one.
void Resources::Take(Resources&& other) {
  for (auto& [path, sprite] : other.sprites_)
    if (!sprites_.contains(path)) sprites_.emplace(path, std::move(sprite));
  for (auto& [path, clip] : other.clips_)
    if (!clips_.contains(path)) clips_.emplace(path, std::move(clip));
  other.sprites_.clear();
  other.clips_.clear();
}

const Sprite* Resources::LoadSprite(std::string_view path) const {
  auto it = sprites_.find(path);
  return it == sprites_.end() ? nullptr : it->second.get();
}

const AudioClip* Resources::LoadClip(std::string_view path) const {
  auto it = clips_.find(path);
  return it == clips_.end() ? nullptr : it->second.get();
}

}  // namespace engine
