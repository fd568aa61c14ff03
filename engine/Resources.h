#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/MappedFile.h"

namespace engine {

// The pixels or samples of a sprite or clip: either its own, or a view into a mapped
// file that it keeps mapped. A view is read as its own would be; changing it first makes
// it a copy of its own. Release lets the pages of a view go until they are read again
// (after a texture or the sound device has made its copy); it changes nothing seen.
template <class T>
class Buffer {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  Buffer() = default;
  Buffer(std::initializer_list<T> values) : own_(values) {}
  Buffer(std::vector<T> values) : own_(std::move(values)) {}
  Buffer& operator=(std::vector<T> values) {
    *this = Buffer(std::move(values));
    return *this;
  }
  Buffer& operator=(std::initializer_list<T> values) { return *this = std::vector<T>(values); }
  // `n` values at `at`, inside `file`.
  static Buffer View(std::shared_ptr<const MappedFile> file, const T* at, std::size_t n) {
    Buffer b;
    b.file_ = std::move(file);
    b.view_ = at;
    b.size_ = n;
    return b;
  }

  const T* data() const { return file_ ? view_ : own_.data(); }
  std::size_t size() const { return file_ ? size_ : own_.size(); }
  bool empty() const { return size() == 0; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }
  const T& front() const { return data()[0]; }
  const T& back() const { return data()[size() - 1]; }
  bool mapped() const { return file_ != nullptr; }

  T* data() { return Own().data(); }
  T& operator[](std::size_t i) { return Own()[i]; }
  T* begin() { return Own().data(); }
  T* end() { return Own().data() + own_.size(); }
  void resize(std::size_t n) { Own().resize(n); }
  void push_back(T v) { Own().push_back(v); }

  void Release() const {
    if (file_) file_->Release(view_, size_ * sizeof(T));
  }

  friend bool operator==(const Buffer& a, const Buffer& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  std::vector<T>& Own() {
    if (file_) {
      own_.assign(view_, view_ + size_);
      file_.reset();
      view_ = nullptr;
      size_ = 0;
    }
    return own_;
  }

  std::vector<T> own_;
  std::shared_ptr<const MappedFile> file_;
  const T* view_ = nullptr;
  std::size_t size_ = 0;
};

// A picture, made by our own code: RGBA pixels, row by row from the top.
struct Sprite {
  std::string path;
  int width = 0;
  int height = 0;
  Buffer<std::uint32_t> rgba;  // 0xRRGGBBAA
  // Pixels at each edge kept unstretched when drawn larger (panels, buttons); 0 stretches all.
  int border = 0;
};

// A sound: mono 16-bit samples.
struct AudioClip {
  std::string path;
  int sampleRate = 22050;
  Buffer<std::int16_t> samples;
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
  // Moves in every sprite and clip of `other` whose path is not registered here yet.
  void Take(Resources&& other);

 private:
  std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites_;
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
};

}  // namespace engine
