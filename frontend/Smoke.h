#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "frontend/Viewport.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace frontend {

// The work smoke: a few soft puffs rising from a point and fading out, in a loop.
struct Smoke {
  static constexpr int kPuffs = 6;
  static constexpr double kRise = 2.4;  // seconds a puff takes to fade out
  // Steps a second it moves in: smooth for slow soft puffs, and a frame of smoke costs
  // something even where only its places are redrawn.
  static constexpr int kRate = 15;

  // Where an object's smoke rises from (canvas units): the middle of its own rectangle,
  // or the chimney of the building it belongs to.
  static engine::Vec2 Source(const engine::GameObject& obj);
  // The same for the object already placed: `world` is its rectangle on the canvas.
  static engine::Vec2 Source(const engine::GameObject& obj, const engine::Rect& world);
  // The pixels its puffs may cover at any time, drawn through `vp` with `scale` pixels a
  // canvas unit of the object: a frame where only the smoke moved redraws just this.
  static SDL_FRect Area(engine::Vec2 source, float scale, const Viewport& vp);
};

// The puffs' pictures, drawn ready in their colour, size and fade for each step of their
// rise. The puffs of a chimney follow each other a sixth of a rise apart, all of one
// colour, so its whole smoke takes one of kSteps looks: each is kept as one picture (a
// plume), which the software renderer blends once where it would blend six overlapping
// puffs, each a copy of its own.
class Puffs {
 public:
  // Steps a puff's rise is drawn in.
  static constexpr int kSteps = int(Smoke::kRise * Smoke::kRate + 0.5);
  static_assert(kSteps % Smoke::kPuffs == 0, "the puffs are a whole number of steps apart");

  explicit Puffs(SDL_Renderer* sdl) : sdl_(sdl) {}
  ~Puffs();
  Puffs(const Puffs&) = delete;
  Puffs& operator=(const Puffs&) = delete;

  // The chimney's smoke with its first puff at `first` of its rise, in `color`, `scale`
  // pixels a canvas unit of its object, `unit` pixels a canvas unit of the canvas; `box`
  // gets where it goes from the pixel of its source, trimmed to what shows. Null when it
  // shows nothing or cannot be made.
  SDL_Texture* Plume(engine::Color color, float scale, float unit, int first, SDL_Rect& box);
  // Gives back every picture made: while something keeps the smoke as drawn (a dialog's
  // backdrop), no look is shown. The looks asked for again are made one by one, and all
  // at once as before once a size is asked for as many as there are.
  void Drop();
  // While lean (smoke drawn once into a picture that keeps it), a look not made is made
  // for the one draw only, and given back at the next Plume, Lean or Drop.
  void Lean(bool lean);
  // The bytes of the pictures and of what they were made from, held now.
  std::size_t bytes() const;

  // The step the first puff is at after `seconds`, for a smoke whose loop runs `offset`
  // of a rise ahead.
  static int FirstStep(double seconds, double offset);
  // The step puff `k` is at while the first is at `first`.
  static int StepOf(int first, int k) { return (first + k * (kSteps / Smoke::kPuffs)) % kSteps; }
  // Where the top left corner of puff `k`'s picture goes from the pixel of its source, at
  // `step` of its rise: it wanders from side to side, drifts right and grows as it rises.
  static SDL_Point Corner(int step, int k, float scale, float unit);
  // One puff's picture at `step` (side x side pixels, straight alpha) into `px`; false
  // when it shows nothing.
  static bool Paint(engine::Color color, float scale, int step, std::vector<std::uint32_t>& px, int& side);
  // The rise's fraction at `step`.
  static float Phase(int step) { return float(step) / float(kSteps); }
  // The puff's radius in canvas units of its object at `phase`.
  static float Radius(float phase) { return 7.0f + 15.0f * phase; }

 private:
  struct Set {
    std::uint32_t color = 0;
    float scale = 0, unit = 0;
    std::array<SDL_Texture*, kSteps> plume{};
    std::array<SDL_Rect, kSteps> box{};
    std::array<bool, kSteps> made{};
    int asked = 0;      // looks asked for since it was made, up to kSteps
    bool warm = false;  // every look was made once since
    // The puffs' alphas by step, as painted for the looks made so far.
    std::array<std::vector<std::uint8_t>, kSteps> alpha;
    long long used = -1;
  };
  SDL_Renderer* sdl_;
  // A few colours and sizes at once (zooming changes the size): the least used goes.
  std::array<Set, 4> sets_;
  long long uses_ = 0;
  Set* newest_ = nullptr;  // the set made last
  bool lean_ = false;
  SDL_Texture* scratch_ = nullptr;  // the look made for one draw while lean
  SDL_Rect scratchBox_{};
  // Makes the look with the first puff at `first`.
  void Make(Set& set, engine::Color color, int first);
  // Buffers for making the pictures, kept for the next.
  std::vector<std::uint32_t> px_, puff_;
  std::vector<float> clear_;
};

}  // namespace frontend
