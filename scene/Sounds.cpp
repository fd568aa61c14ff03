#include "scene/Sounds.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kTwoPi = 6.283185307179586;

enum class Wave { Sine, Triangle, Square, Saw };

// A sine table is far cheaper than std::sin per sample and sounds the same here.
std::array<float, 1024> MakeSineTable() {
  std::array<float, 1024> t{};
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = float(std::sin(kTwoPi * double(i) / double(t.size())));
  return t;
}
const std::array<float, 1024> kSine = MakeSineTable();

inline float Osc(Wave w, float phase) {  // phase in cycles, 0..1
  switch (w) {
    case Wave::Sine:
      return kSine[std::size_t(phase * 1024.0f) & 1023u];
    case Wave::Triangle:
      return phase < 0.5f ? 4 * phase - 1 : 3 - 4 * phase;
    case Wave::Square:
      return phase < 0.5f ? 0.6f : -0.6f;
    case Wave::Saw:
      return (2 * phase - 1) * 0.6f;
  }
  return 0;
}

double MidiHz(int note) {
  return 440.0 * std::pow(2.0, double(note - 69) / 12.0);
}

// A mono float buffer that notes are added into, then turned into 16-bit samples.
class Mix {
 public:
  explicit Mix(double seconds) : buf_(std::size_t(seconds * kSoundRate + 0.5), 0.0f) {}

  // A tone from `start` for `dur` seconds, optionally gliding to `endHz`; an attack,
  // an exponential decay and a short linear release so it ends at exactly zero.
  void Tone(double start, double dur, double hz, float amp, Wave w, double decay = 6.0, double endHz = 0) {
    const std::size_t s0 = std::size_t(start * kSoundRate);
    if (s0 >= buf_.size()) return;
    const std::size_t n = std::min(std::size_t(dur * kSoundRate), buf_.size() - s0);
    const float attack = float(0.004 * kSoundRate);
    const float release = std::min(float(0.012 * kSoundRate), float(n) / 3);
    const float k = float(std::exp(-decay / kSoundRate));
    const float step0 = float(hz / kSoundRate);
    const float glide = endHz > 0 ? float((endHz - hz) / kSoundRate) / float(n) : 0.0f;
    float env = amp, phase = 0, step = step0;
    float* out = buf_.data() + s0;
    for (std::size_t i = 0; i < n; ++i) {
      phase += step;
      if (phase >= 1) phase -= 1;
      step += glide;
      float a = env;
      const float fi = float(i), left = float(n - i);
      if (fi < attack) a *= fi / attack;
      if (left < release) a *= left / release;
      out[i] += a * Osc(w, phase);
      env *= k;
    }
  }

  // Noise with a one-pole low-pass (`tone` 0..1, lower is darker), decaying.
  void Noise(double start, double dur, float amp, double decay, float tone) {
    const std::size_t s0 = std::size_t(start * kSoundRate);
    const std::size_t n = std::size_t(dur * kSoundRate);
    const double k = std::exp(-decay / kSoundRate);
    double env = 1;
    float low = 0;
    for (std::size_t i = 0; i < n && s0 + i < buf_.size(); ++i) {
      seed_ ^= seed_ << 13, seed_ ^= seed_ >> 17, seed_ ^= seed_ << 5;
      const float white = float(seed_ & 0xffff) / 32768.0f - 1.0f;
      low += tone * (white - low);
      const double tail = std::min({1.0, double(n - i) / (0.004 * kSoundRate), double(i) / (0.002 * kSoundRate)});
      buf_[s0 + i] += float(env * tail) * amp * low;
      env *= k;
    }
  }

  engine::AudioClip ToClip(std::string path, float peak = 0.8f) const {
    float m = 1e-6f;
    for (float v : buf_) m = std::max(m, std::fabs(v));
    const float g = peak * 32767.0f / m;
    engine::AudioClip c;
    c.path = std::move(path);
    c.sampleRate = kSoundRate;
    c.samples.resize(buf_.size());
    std::transform(buf_.begin(), buf_.end(), c.samples.begin(),
                   [g](float v) { return std::int16_t(std::clamp(v * g, -32767.0f, 32767.0f)); });
    return c;
  }

 private:
  std::vector<float> buf_;
  std::uint32_t seed_ = 0x9e3779b9u;
};

struct TrackStyle {
  int root;  // MIDI note of the key
  int bpm;
  bool minor;
  Wave lead;
  std::uint32_t seed;
  int bars;
};

// Title first, then factory tracks 1 to 9: each its own key, tempo and lead voice.
constexpr std::array<TrackStyle, 10> kTracks = {{
    {60, 116, false, Wave::Triangle, 11, 4},
    {62, 120, false, Wave::Square, 21, 2},
    {57, 96, true, Wave::Triangle, 31, 2},
    {64, 132, false, Wave::Saw, 41, 2},
    {55, 112, true, Wave::Square, 51, 2},
    {65, 100, false, Wave::Sine, 61, 2},
    {59, 140, true, Wave::Triangle, 71, 2},
    {67, 108, false, Wave::Square, 81, 2},
    {61, 90, true, Wave::Saw, 91, 2},
    {63, 126, false, Wave::Triangle, 101, 2},
}};

engine::AudioClip MakeTrack(const TrackStyle& st, std::string path) {
  static constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
  static constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
  // Chord roots by scale degree, one a bar: I V vi IV in major, i VI III VII in minor.
  static constexpr int kMajorProg[4] = {0, 4, 5, 3};
  static constexpr int kMinorProg[4] = {0, 5, 2, 6};
  const int* scale = st.minor ? kMinor : kMajor;
  const int* prog = st.minor ? kMinorProg : kMajorProg;
  auto degree = [&](int d) {  // scale degree (any integer) to semitones from the root
    const int oct = d >= 0 ? d / 7 : -((-d + 6) / 7);
    return scale[((d % 7) + 7) % 7] + 12 * oct;
  };

  const double beat = 60.0 / st.bpm;
  const double eighth = beat / 2;
  Mix mix(beat * 4 * st.bars);
  std::uint32_t r = st.seed * 2654435761u + 1;
  auto rnd = [&](int n) {
    r = r * 1664525u + 1013904223u;
    return int((r >> 16) % std::uint32_t(n));
  };

  int melody = 7;  // one octave above the root, in scale degrees
  for (int bar = 0; bar < st.bars; ++bar) {
    const int chord = prog[bar % 4];
    const double t0 = bar * 4 * beat;
    // Bass: chord root and fifth on the beats.
    for (int b = 0; b < 4; ++b) {
      const int d = chord + (b % 2 ? 4 : 0);
      mix.Tone(t0 + b * beat, beat * 0.9, MidiHz(st.root - 24 + degree(d)), 0.35f, Wave::Triangle, 3.0);
    }
    // Pad: the chord's third and fifth, held softly for the bar.
    for (int k : {2, 4}) mix.Tone(t0, beat * 3.9, MidiHz(st.root - 12 + degree(chord + k)), 0.08f, Wave::Sine, 0.4);
    // Lead: a random walk over the scale, pulled back to the chord on strong beats.
    for (int e = 0; e < 8; ++e) {
      if (e % 4 == 0)
        melody = 7 + chord + 2 * rnd(3) - (chord > 3 ? 7 : 0);
      else
        melody += rnd(5) - 2;
      melody = std::clamp(melody, 3, 13);
      if (rnd(6) == 0) continue;  // a rest now and then
      const double len = (rnd(4) == 0 && e % 2 == 0) ? beat * 0.95 : eighth * 0.9;
      mix.Tone(t0 + e * eighth, len, MidiHz(st.root + degree(melody)), 0.22f, st.lead, 5.0);
    }
    // Drums: kick on 1 and 3, a tick on every eighth.
    for (int b : {0, 2}) mix.Tone(t0 + b * beat, 0.12, 110, 0.5f, Wave::Sine, 25.0, 45);
    for (int e = 0; e < 8; ++e) mix.Noise(t0 + e * eighth, 0.04, e % 2 ? 0.05f : 0.09f, 90.0, 0.9f);
  }
  return mix.ToClip(std::move(path), 0.7f);
}

engine::AudioClip Click() {
  Mix m(0.03);
  m.Tone(0, 0.03, 1800, 0.6f, Wave::Square, 160.0);
  m.Noise(0, 0.01, 0.3f, 300.0, 0.7f);
  return m.ToClip(kSfxClick);
}

engine::AudioClip LightClick() {
  Mix m(0.02);
  m.Tone(0, 0.02, 2600, 0.5f, Wave::Sine, 200.0);
  return m.ToClip(kSfxLightClick, 0.45f);
}

engine::AudioClip Coin() {
  Mix m(0.32);
  m.Tone(0, 0.07, 988, 0.5f, Wave::Square, 2.0);
  m.Tone(0.07, 0.25, 1319, 0.5f, Wave::Square, 9.0);
  return m.ToClip(kSfxCoin);
}

engine::AudioClip Collect() {
  Mix m(0.24);
  const int notes[3] = {84, 88, 91};
  for (int i = 0; i < 3; ++i)
    m.Tone(0.06 * i, 0.09 + (i == 2 ? 0.06 : 0), MidiHz(notes[i]), 0.5f, Wave::Triangle, 12.0);
  return m.ToClip(kSfxCollect);
}

engine::AudioClip Make() {
  Mix m(0.3);
  for (double t : {0.0, 0.14}) {
    m.Noise(t, 0.1, 0.6f, 40.0, 0.35f);
    m.Tone(t, 0.1, 320, 0.4f, Wave::Square, 30.0, 160);
    m.Tone(t + 0.01, 0.12, 1250, 0.15f, Wave::Sine, 25.0);
  }
  return m.ToClip(kSfxMake);
}

engine::AudioClip Build() {
  Mix m(0.95);
  for (double t : {0.0, 0.15, 0.3}) {
    m.Noise(t, 0.1, 0.5f, 45.0, 0.4f);
    m.Tone(t, 0.12, 150, 0.6f, Wave::Sine, 30.0, 70);
  }
  const int chord[3] = {72, 76, 79};
  for (int i = 0; i < 3; ++i) m.Tone(0.45 + 0.06 * i, 0.5 - 0.06 * i, MidiHz(chord[i]), 0.3f, Wave::Triangle, 4.0);
  return m.ToClip(kSfxBuild);
}

}  // namespace

std::string FactoryTrackPath(int track) {
  return fmt::format("Music/factory{}", track);
}

namespace {

// The effects, after the title and the factory tracks.
constexpr engine::AudioClip (*kEffects[])() = {Make, Collect, Click, LightClick, Coin, Build};

}  // namespace

std::size_t SoundCount() {
  return 1 + std::size_t(kFactoryTrackCount) + std::size(kEffects);
}

engine::AudioClip MakeSound(std::size_t index) {
  if (index == 0) return MakeTrack(kTracks[0], kMusicTitle);
  if (index <= std::size_t(kFactoryTrackCount)) return MakeTrack(kTracks[index], FactoryTrackPath(int(index)));
  index -= 1 + std::size_t(kFactoryTrackCount);
  if (index < std::size(kEffects)) return kEffects[index]();
  return {};
}

void RegisterSounds(engine::Resources& res) {
  for (std::size_t i = 0, n = SoundCount(); i < n; ++i) res.AddClip(MakeSound(i));
}

std::vector<std::string> SoundPaths() {
  std::vector<std::string> paths{kMusicTitle};
  for (int t = 1; t <= kFactoryTrackCount; ++t) paths.push_back(FactoryTrackPath(t));
  for (const char* p : {kSfxMake, kSfxCollect, kSfxClick, kSfxLightClick, kSfxCoin, kSfxBuild}) paths.emplace_back(p);
  return paths;
}
