#include "engine/Resources.h"

namespace engine {

const Sprite* Resources::AddSprite(Sprite s) {
  auto owned = std::make_unique<Sprite>(std::move(s));
  const Sprite* ptr = owned.get();
  sprites_.insert_or_assign(owned->path, std::move(owned));
  return ptr;
}

const AudioClip* Resources::AddClip(AudioClip c) {
  auto owned = std::make_unique<AudioClip>(std::move(c));
  const AudioClip* ptr = owned.get();
  clips_.insert_or_assign(owned->path, std::move(owned));
  return ptr;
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
