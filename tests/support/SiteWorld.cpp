#include "tests/support/SiteWorld.h"

#include <fmt/format.h>

#include <stdexcept>

#include "core/Database.h"
#include "core/GameManager.h"
#include "core/TimeManager.h"
#include "engine/Audio.h"
#include "factory/FactorySite.h"
#include "scene/FactoryScene.h"
#include "scene/GameScene.h"
#include "tests/support/PlayedSave.h"

namespace {

// Get only queues the callback and the next Poll answers it, so a reply never arrives inside the
// call that asked for it.
class ClockAnswer : public engine::WebFetch {
 public:
  explicit ClockAnswer(const DateTimeRecord& now) : now_(now) {}
  void Get(const std::string&, Done done) override { pending_.push_back(std::move(done)); }
  void Poll() override {
    // The list is emptied before any callback runs, so a callback that calls Get queues for the
    // next Poll instead of changing the list being walked.
    auto due = std::move(pending_);
    pending_.clear();
    for (auto& done : due)
      done({true, 200, fmt::format("{}/{}/{} {}:{}:{}", now_[0], now_[1], now_[2], now_[3], now_[4], now_[5]), ""});
  }
  std::size_t inFlight() const override { return pending_.size(); }

 private:
  // Refers to SiteWorld's `now`, so a reply carries the time at Poll, not at Get. `now` is
  // declared before the engine that owns this object and therefore outlives it.
  const DateTimeRecord& now_;
  std::vector<Done> pending_;
};

}  // namespace

void RegisterSiteResources(engine::Resources& res) {
  auto sprite = [&res](std::string path) {
    engine::Sprite s;
    s.path = std::move(path);
    s.width = s.height = 1;
    s.rgba = {0xffffffffu};
    res.AddSprite(std::move(s));
  };
  for (int id = 1; id <= 47; ++id) sprite(fmt::format("ItemIcons/{}", id));
  for (const char* p : {"Button/metalPanel", "Button/blue_panel", "Road/landscapeTiles_083", "Icon/coin",
                        "Building/factory", "Building/factoryTall"})
    sprite(p);
  auto clip = [&res](std::string path) {
    engine::AudioClip c;
    c.path = std::move(path);
    c.samples = {0, 1, 0};
    res.AddClip(std::move(c));
  };
  clip("Music/title");
  for (int t = 1; t <= 9; ++t) clip(fmt::format("Music/factory{}", t));
  for (const char* p : {"Sfx/make", "Sfx/collect", "Sfx/click", "Sfx/lightclick", "Sfx/coin", "Sfx/build"}) clip(p);
}

engine::MemoryPreferences SiteWorld::PlayedSave() {
  // The leading :: picks the struct; inside SiteWorld the plain name would find this function.
  // With both flags off, `tutorialCount` and `maxId` are not written.
  return ::PlayedSave{.guideDone = false, .catalogueKnown = false}.Make();
}

SiteWorld::SiteWorld(const engine::MemoryPreferences& save, DateTimeRecord start) : now(start) {
  engine::Services s;
  s.prefs = std::make_unique<engine::MemoryPreferences>(save);
  s.web = std::make_unique<ClockAnswer>(now);
  s.audio = std::make_unique<engine::SilentAudio>();
  engine = std::make_unique<engine::Engine>(std::move(s));
  RegisterSiteResources(engine->resources);
  engine::GameObject& central = BuildGameScene(*engine);
  BuildFactorySites(*engine, central);
  // These pointers are borrowed from the scene and are valid only while `engine` lives.
  gm = central.GetComponent<GameManager>();
  db = central.GetComponent<Database>();
  tm = central.GetComponent<TimeManager>();
  // The clock has answered before the sites start, as after the first reply.
  tm->server = now;
  engine->Boot();
  // Past the title screen: the town map takes taps.
  gm->StartClick();
}

SiteWorld::~SiteWorld() = default;

FactorySite& SiteWorld::Site(std::string_view name) const {
  engine::GameObject* central = engine->scene().Find("GameManager");
  // The cast gives null for a component of another type, so that ends in the same error as a
  // missing name.
  auto* site = central ? dynamic_cast<FactorySite*>(central->GetComponentByName(name)) : nullptr;
  if (!site) throw std::runtime_error(fmt::format("no site {}", name));
  return *site;
}

engine::GameObject& SiteWorld::At(std::string_view path) const {
  engine::GameObject* o = engine->scene().FindPath(path);
  if (!o) throw std::runtime_error(fmt::format("no object at {}", path));
  return *o;
}

void SiteWorld::Frames(int n) {
  for (int i = 0; i < n; ++i) engine->Frame(1.0 / 60.0);
}

void SiteWorld::Pass() {
  // Every site and the save task were scheduled together at boot and run in one frame.
  const FactorySite& first = Site("Factory1_1");
  // The first site's counter stands for them all. The limit of 30 frames, half a second of game
  // time, keeps a task that never runs from hanging the test.
  const long long before = first.passCount();
  for (int i = 0; i < 30 && first.passCount() == before; ++i) Frames(1);
}

void SiteWorld::SetNow(const DateTimeRecord& r) {
  // Both are set: `now` for later replies, `server` so the sites see the new time without waiting
  // for one.
  now = r;
  tm->server = r;
}

void SiteWorld::Advance(int seconds) {
  SetNow(DateTime::AddSeconds(now, seconds));
}

void SiteWorld::Tap(std::string_view path) {
  // The tap is queued and delivered here, without running a frame.
  engine->events.QueueTap(&At(path));
  engine->events.Deliver();
}

const engine::MemoryPreferences& SiteWorld::Store() const {
  // The cast holds because the constructor installs a MemoryPreferences as the store.
  return static_cast<const engine::MemoryPreferences&>(engine->prefs());
}

engine::SilentAudio& SiteWorld::Audio() const {
  return static_cast<engine::SilentAudio&>(engine->audio());
}
