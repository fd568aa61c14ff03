#include "engine/Engine.h"

#include <algorithm>

namespace engine {

namespace {

// Stand-ins for services a run did not provide.
class NoWeb : public WebFetch {
 public:
  void Get(const std::string& url, Done done) override { pending_.push_back({url, std::move(done)}); }
  void Poll() override {
    auto now = std::move(pending_);
    pending_.clear();
    for (auto& [url, done] : now) done({false, 0, "", "no web backend for " + url});
  }
  std::size_t inFlight() const override { return pending_.size(); }

 private:
  std::vector<std::pair<std::string, Done>> pending_;
};

class NoGameServices : public GameServices {
 public:
  void Activate() override {}
  void SignIn(const std::function<void(bool)>& done) override { done(false); }
  bool IsSignedIn() const override { return false; }
  void ReportScore(std::int64_t, const std::string&, std::function<void(bool)> done) override { done(false); }
  std::vector<BoardScore> Scores(const std::string&) const override { return {}; }
};

class NoAds : public AdProvider {
 public:
  void Initialize(const std::string&) override {}
  void CreateBanner(const std::string&) override {}
  void LoadBanner() override {}
  void ShowBanner() override {}
  bool bannerShown() const override { return false; }
  void LoadRewarded(const std::string&) override {}
  bool IsRewardedLoaded() const override { return false; }
  void ShowRewarded() override {}
  void SetRewardedListener(Listener) override {}
};

class NoApplication : public Application {
 public:
  bool OpenURL(const std::string&) override { return false; }
  Reachability internetReachability() const override { return Reachability::ReachableViaLocalArea; }
};

}  // namespace

Engine::Engine(Services services, std::uint64_t seed) : random(seed), services_(std::move(services)) {
  if (!services_.prefs) services_.prefs = std::make_unique<MemoryPreferences>();
  if (!services_.web) services_.web = std::make_unique<NoWeb>();
  if (!services_.audio) services_.audio = std::make_unique<SilentAudio>();
  if (!services_.gameServices) services_.gameServices = std::make_unique<NoGameServices>();
  if (!services_.ads) services_.ads = std::make_unique<NoAds>();
  if (!services_.app) services_.app = std::make_unique<NoApplication>();
  scene_ = std::make_unique<Scene>(*this);
}

Engine::~Engine() {
  // The scene's components may still use the services while they go.
  scene_.reset();
}

void Engine::Boot() {
  // The builder has set every wire by now: one missing is named before anything runs.
  scene_->CheckWires();
  scheduler.SetNow(time);
  scene_->AwakeNew();
  scene_->StartPending();
}

void Engine::Frame(double realSeconds) {
  if (realSeconds < 0) realSeconds = 0;
  time.unscaledDeltaTime = realSeconds;
  time.deltaTime = realSeconds * time.timeScale;
  time.realtimeSinceStartup += realSeconds;
  time.time += time.deltaTime;
  ++time.frameCount;
  scheduler.SetNow(time);

  // Objects activated since the last frame wake and start before anything else sees them.
  scene_->AwakeNew();
  scene_->StartPending();

  events.Deliver();

  fixedAccumulator_ += time.deltaTime;
  // Bounded so that a long pause does not spin through thousands of steps.
  int steps = 0;
  while (fixedAccumulator_ >= time.fixedDeltaTime && steps < 10) {
    fixedAccumulator_ -= time.fixedDeltaTime;
    scene_->FixedUpdateAll();
    ++steps;
  }
  if (steps == 10) fixedAccumulator_ = 0;

  scene_->UpdateAll();
  scheduler.RunDue(time);
  web().Poll();
  mainThread.RunAll();
  scene_->FlushDestroyed();
  input.EndFrame();
  prefs().Tick(time.realtimeSinceStartup);
}

double Engine::UntilDue(bool onTimeOnly) const {
  const double real =
      (onTimeOnly ? scheduler.NextOnTime(Clock::Real) : scheduler.NextDue(Clock::Real)) - time.realtimeSinceStartup;
  if (!(time.timeScale > 0)) return real;
  const double game =
      ((onTimeOnly ? scheduler.NextOnTime(Clock::Game) : scheduler.NextDue(Clock::Game)) - time.time) / time.timeScale;
  return std::min(real, game);
}

double Engine::CatchUp(double realSeconds, int maxFrames) {
  // A step shorter than this is left to the frame itself, so that no frame is a sliver.
  constexpr double kLeast = 1e-3;
  for (int i = 0; i < maxFrames; ++i) {
    const double step = UntilDue(false);
    if (!(step > 0) || step >= realSeconds - kLeast) break;
    Frame(step);
    realSeconds -= step;
  }
  return realSeconds;
}

}  // namespace engine
