#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "app/BuiltinClock.h"
#include "app/HeadlessDriver.h"
#include "app/Settings.h"
#include "engine/Engine.h"

namespace engine {
class FakeWebFetch;
class HeadlessApplication;
class HouseAds;
class SqlitePreferences;
}  // namespace engine

// One run of the whole game with its backends picked and its scene built: the window
// and the headless driver both start from here, and so do the scenario tests.
class GameSession {
 public:
  struct Config {
    bool headless = true;
    // Empty: the save lives in memory only (tests).
    std::string saveFile;
    std::uint64_t seed = 1;
    // Empty: headless runs use the built-in clock endpoint; windows use settings.clockUrl.
    std::string clockUrl;
    Settings settings;
    // Where the drawn art and sounds are kept between starts; empty: drawn, not kept.
    std::string artCacheFolder;
    // For tests: start from these stored values (ignored with a save file).
    const engine::PreferencesStore* initialValues = nullptr;
  };

  explicit GameSession(Config config);
  ~GameSession();

  engine::Engine& engine() { return *engine_; }
  BuiltinClock& clock() { return clock_; }
  // The driver's hooks for this session's backends.
  DriverHooks Hooks();
  // Runs a headless script; the exit status of the run.
  int RunScript(std::istream& in, std::ostream& out, std::ostream& err);
  int RunScript(ScriptReader& in, std::ostream& out, std::ostream& err);
  // The game manager's arrays, as `state` prints them.
  nlohmann::json State();
  // A line for the player when the save was damaged at open (empty otherwise).
  const std::string& saveProblem() const { return saveProblem_; }
  // Another game holds the save file.
  bool saveInUse() const { return saveInUse_; }
  // At quit: commits what is left, retrying a full disk for up to `seconds`; on failure
  // tells the player in the window and the log, and returns false.
  bool SaveAtQuit(double seconds);
  // SaveAtQuit for a run that ended with `status`: a line on `err` and a non-zero status
  // when the progress could not be saved.
  int Finish(int status, std::ostream& err);
  static constexpr double kQuitSaveSeconds = 3;

 private:
  // Shows a line in the game's message panel.
  void TellPlayer(const std::string& text);
  void WatchSave();

  Config config_;
  BuiltinClock clock_;
  std::unique_ptr<engine::Engine> engine_;
  engine::FakeWebFetch* fakeWeb_ = nullptr;
  engine::HeadlessApplication* headlessApp_ = nullptr;
  engine::HouseAds* houseAds_ = nullptr;
  std::string saveProblem_;
  engine::SqlitePreferences* sqlitePrefs_ = nullptr;
  bool saveInUse_ = false;
  bool saveKept_ = false;
  bool shownFailing_ = false;
};
