// The limiter the mixer runs over every mixed buffer on the audio thread: one buffer of the
// device's, 512 mono floats (about 23 ms of sound), quiet (every sample under the knee, as
// most buffers are) and loud (one sample past it, which bends the buffer).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "frontend/SdlAudio.h"

namespace {

void BM_LimitMix(benchmark::State& state) {
  std::vector<float> mix(512);
  for (std::size_t i = 0; i < mix.size(); ++i) mix[i] = 0.7f * std::sin(float(i) * 0.05f);
  if (state.range(0) == 1) mix[300] = 1.5f;
  const bool loud = state.range(0) == 1;
  std::vector<float> work = mix;
  for (auto _ : state) {
    // A bent buffer is put back for the next step (the copy is timed with it); a quiet one
    // is left as it was by the limiter.
    if (loud) work = mix;
    frontend::SdlAudio::LimitMix(nullptr, reinterpret_cast<Uint8*>(work.data()), int(work.size() * sizeof(float)));
    benchmark::DoNotOptimize(work.data());
  }
  state.SetLabel(loud ? "loud" : "quiet");
}
BENCHMARK(BM_LimitMix)->Arg(0)->Arg(1);

}  // namespace
