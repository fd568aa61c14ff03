#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/DateTime.h"
#include "engine/Engine.h"

class Database;
class FactorySite;
class GameManager;
class TimeManager;

// The whole game scene with the factory sites, against a clock the test sets: the clock
// endpoint answers `now`, and `SetNow` also sets the game's clock at once.
struct SiteWorld {
  // A save past the first run: play 1, a 50-unit warehouse, nothing in stock.
  static engine::MemoryPreferences PlayedSave();

  explicit SiteWorld(const engine::MemoryPreferences& save = PlayedSave(),
                     DateTimeRecord start = {2026, 3, 1, 10, 0, 0});
  ~SiteWorld();

  FactorySite& Site(std::string_view name) const;
  engine::GameObject& At(std::string_view path) const;
  void Frames(int n);
  // One pass of every site's 0.1 s task and the save task.
  void Pass();
  void SetNow(const DateTimeRecord& r);
  void Advance(int seconds);
  // A tap as a player's: the last selected widget, then the click.
  void Tap(std::string_view path);
  const engine::MemoryPreferences& Store() const;
  engine::SilentAudio& Audio() const;

  DateTimeRecord now;
  std::unique_ptr<engine::Engine> engine;
  GameManager* gm = nullptr;
  Database* db = nullptr;
  TimeManager* tm = nullptr;
};

// Adds plain sprites and clips under the paths the sites and the sound managers load.
void RegisterSiteResources(engine::Resources& res);
