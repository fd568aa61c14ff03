#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/SqlitePreferences.h"

namespace {

// The game's per-frame save: 39 integers and 8 texts (the stock list ~100 characters, the
// four per-site lists ~400, the two group lists ~2300, a short date text).
struct GameSave {
  std::vector<std::string> intKeys, textKeys;
  std::vector<int> ints;
  std::vector<std::string> texts;
  GameSave() {
    for (int i = 0; i < 39; ++i) {
      intKeys.push_back("int" + std::to_string(i));
      ints.push_back(i * 37);
    }
    const std::size_t sizes[] = {100, 400, 400, 400, 400, 2300, 2300, 16};
    for (int i = 0; i < 8; ++i) {
      textKeys.push_back("text" + std::to_string(i));
      texts.emplace_back(sizes[i], char('a' + i));
    }
  }
  void WriteAll(engine::PreferencesStore& store) const {
    for (std::size_t i = 0; i < ints.size(); ++i) store.SetInt(intKeys[i], ints[i]);
    for (std::size_t i = 0; i < texts.size(); ++i) store.SetString(textKeys[i], texts[i]);
  }
};

class SaveFile {
 public:
  SaveFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ft-bench-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    engine::Log::SetQuiet(true);
  }
  ~SaveFile() { std::filesystem::remove_all(dir_); }
  std::string path() const { return (dir_ / "save.db").string(); }

 private:
  std::filesystem::path dir_;
};

// All 47 keys handed over unchanged, then the frame's Tick: the in-memory cost of a frame.
void BM_FrameUnchanged(benchmark::State& state) {
  SaveFile file;
  engine::SqlitePreferences store(file.path());
  GameSave save;
  save.WriteAll(store);
  store.Flush();
  double now = 0;
  for (auto _ : state) {
    save.WriteAll(store);
    store.Tick(now);
    benchmark::DoNotOptimize(store.HasUncommitted());
  }
}
BENCHMARK(BM_FrameUnchanged);

// The same with one integer changed each frame; no commit falls due (the clock stands still).
void BM_FrameOneChanged(benchmark::State& state) {
  SaveFile file;
  engine::SqlitePreferences store(file.path());
  GameSave save;
  save.WriteAll(store);
  store.Flush();
  store.Tick(0);
  store.SetInt("int0", -1);
  store.Tick(0);  // the commit just made keeps the next ones off until 0.25 s
  int money = 0;
  for (auto _ : state) {
    save.ints[27] = ++money;
    save.WriteAll(store);
    store.Tick(0.1);
  }
}
BENCHMARK(BM_FrameOneChanged);

// One commit of the changed keys to SQLite (WAL, synchronous=NORMAL): one key, or all 47.
void BM_CommitChanged(benchmark::State& state) {
  SaveFile file;
  engine::SqlitePreferences store(file.path());
  GameSave save;
  save.WriteAll(store);
  store.Flush();
  const bool all = state.range(0) == 47;
  int round = 0;
  for (auto _ : state) {
    ++round;
    if (all) {
      for (auto& v : save.ints) ++v;
      for (auto& t : save.texts) t[0] = char('a' + round % 26);
      save.WriteAll(store);
    } else {
      store.SetInt("int27", round);
    }
    store.Flush();
  }
}
BENCHMARK(BM_CommitChanged)->Arg(1)->Arg(47)->Unit(benchmark::kMicrosecond);

}  // namespace
