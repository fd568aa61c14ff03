#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/Preferences.h"

// The stored keys of a game past its first run, for tests and benchmarks to start on:
// played once (`play` 1) and, unless switched off, the guide finished, every product of
// the catalogue known and the warehouse a first run leaves. Each user adds the keys of
// its own case after writing these.
struct PlayedSave {
  // `tutorialCount` 12: the guide is done and shows no more.
  bool guideDone = true;
  // `maxId` 47: the whole catalogue.
  bool catalogueKnown = true;
  // `size` 50 places in a grid of `xrow` 5 by `yrow` 10.
  bool warehouse = true;

  void WriteTo(engine::PreferencesStore& p) const {
    p.SetInt("play", 1);
    if (guideDone) p.SetInt("tutorialCount", 12);
    if (catalogueKnown) p.SetInt("maxId", 47);
    if (warehouse) {
      p.SetInt("size", 50);
      p.SetInt("xrow", 5);
      p.SetInt("yrow", 10);
    }
  }

  engine::MemoryPreferences Make() const {
    engine::MemoryPreferences p;
    WriteTo(p);
    return p;
  }

  // A stored `item` list of 48 values with the given (id, count) pairs, the others 0.
  static std::string StockList(std::initializer_list<std::pair<int, int>> counts) {
    std::vector<int> v(48, 0);
    for (auto [id, n] : counts) v[static_cast<std::size_t>(id)] = n;
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s;
  }

  // A stored `item` list with `count` of every item.
  static std::string StockOfEvery(int count) {
    std::string s = "0";
    for (int id = 1; id <= 47; ++id) s += "," + std::to_string(count);
    return s;
  }
};
