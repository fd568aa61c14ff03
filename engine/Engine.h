#pragma once

#include <memory>

#include "engine/Ads.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/GameServices.h"
#include "engine/Input.h"
#include "engine/MainThreadQueue.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Time.h"
#include "engine/WebFetch.h"

namespace engine {

// The device services a game reaches through the engine; app/ picks the backends.
struct Services {
  std::unique_ptr<PreferencesStore> prefs;
  std::unique_ptr<WebFetch> web;
  std::unique_ptr<AudioBackend> audio;
  std::unique_ptr<GameServices> gameServices;
  std::unique_ptr<AdProvider> ads;
  std::unique_ptr<Application> app;
};

// Our stand-in for a game engine: the scene, its clocks and routines, input, and the
// device services. It knows no game rule.
//
// One frame: input -> button and pointer notifications -> fixed steps -> per-frame
// steps -> timed routines that are due -> web completions and notifications queued
// by other threads -> end-of-frame destruction -> preferences commit when due.
class Engine {
 public:
  // Missing services get in-memory or silent stand-ins.
  explicit Engine(Services services = {}, std::uint64_t seed = 1);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Runs the creation and start steps of the scene as built so far.
  void Boot();
  // One frame of `realSeconds`.
  void Frame(double realSeconds);
  // Before a frame that follows a sleep of `realSeconds`: the frames the sleep skipped, each
  // ending where a timed routine fell due, so that every routine that fell due meanwhile
  // runs in its turn with the clocks it would have seen on time (a repeating one once per
  // wait, not once for the whole sleep). At most `maxFrames`; returns the time left for
  // the frame itself.
  double CatchUp(double realSeconds, int maxFrames);
  // Real seconds from now until the earliest timed routine falls due (game waits run at
  // the time scale), only those that want the loop woken on time when `onTimeOnly`;
  // infinity when none waits.
  double UntilDue(bool onTimeOnly) const;

  Scene& scene() { return *scene_; }
  const Scene& scene() const { return *scene_; }
  Time time;
  Scheduler scheduler;
  Input input;
  EventSystem events;
  Resources resources;
  MainThreadQueue mainThread;
  Random random;
  OneShotLog oneShots;

  PreferencesStore& prefs() { return *services_.prefs; }
  WebFetch& web() { return *services_.web; }
  AudioBackend& audio() { return *services_.audio; }
  GameServices& gameServices() { return *services_.gameServices; }
  AdProvider& ads() { return *services_.ads; }
  const AdProvider& ads() const { return *services_.ads; }
  Application& app() { return *services_.app; }
  const Application& app() const { return *services_.app; }

 private:
  Services services_;
  std::unique_ptr<Scene> scene_;
  double fixedAccumulator_ = 0;
};

}  // namespace engine
