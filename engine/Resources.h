#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A picture, made by our own code: RGBA pixels, row by row from the top.
struct Sprite {
  std::string path;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgba;  // 0xRRGGBBAA
  // Pixels at each edge kept unstretched when drawn larger (panels, buttons); 0 stretches all.
  int border = 0;
};

// A sound: mono 16-bit samples.
struct AudioClip {
  std::string path;
  int sampleRate = 22050;
  std::vector<std::int16_t> samples;
  double seconds() const { return sampleRate ? double(samples.size()) / sampleRate : 0.0; }
};

// The registry from resource paths ("ItemIcons/7", "Icon/coin") to sprites and clips.
// A missing path gives nullptr and no error.
class Resources {
 public:
  // A path already registered is refused (nullptr and a warning): the first sprite stays.
  const Sprite* AddSprite(Sprite s);
  const AudioClip* AddClip(AudioClip c);  // the same for clips
  const Sprite* LoadSprite(std::string_view path) const;
  const AudioClip* LoadClip(std::string_view path) const;
  std::size_t spriteCount() const { return sprites_.size(); }

 private:
  std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites_;
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
};

}  // namespace engine
