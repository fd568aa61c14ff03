/*
 * Assembles a playable game and carries it to its end. The constructor picks the save, web, ad,
 * audio and application backends, moves them into the engine, builds the scene on it, boots it and
 * only then reports a save problem, because the message panel is part of that scene. Raw pointers
 * to some backends are kept on the way, and the driver hooks, the save watch and the quit path
 * work through them. SaveAtQuit and Finish turn a save that could not be committed into a message
 * and an exit status.
 */
#include "app/GameSession.h"

#include <fmt/format.h>

#include <exception>
#include <istream>
#include <thread>

#include "core/GameManager.h"
#include "core/PanelParts.h"
#include "core/TimeManager.h"
#include "engine/CurlWebFetch.h"
#include "engine/DesktopApplication.h"
#include "engine/FakeWebFetch.h"
#include "engine/HeadlessApplication.h"
#include "engine/HouseAds.h"
#include "engine/LateWebFetch.h"
#include "engine/LocalGameServices.h"
#include "engine/Log.h"
#include "engine/MemoryGameServices.h"
#include "engine/SqlitePreferences.h"
#include "engine/Widgets.h"
#include "scene/ArtCache.h"
#include "scene/FactoryScene.h"
#include "scene/GameScene.h"
#ifdef FT_HAVE_FRONTEND
#include "frontend/LateAudio.h"
#include "frontend/Screenshot.h"
#endif

GameSession::GameSession(Config config) : config_(std::move(config)) {
  const Settings& s = config_.settings;
  engine::Services services;
  // A window's start reads (or draws) the art and sounds on a thread of their own while the
  // save opens and the services are made: nothing before the scene needs them.
  engine::Resources art;
  // An exception that left the thread function would end the process, so it is parked here and
  // thrown again on the constructing thread after the join.
  std::exception_ptr artFailed;
  // Declared after art and artFailed, so it is destroyed before them: if opening the save throws,
  // the jthread joins while the objects it writes to still exist.
  std::jthread artLoader;
  if (!config_.headless)
    artLoader = std::jthread([&art, &artFailed, &folder = config_.artCacheFolder] {
      try {
        ArtCache::Register(art, folder);
      } catch (...) {
        artFailed = std::current_exception();
      }
    });

  if (!config_.saveFile.empty()) {
    // A window's start goes on while the save's backup is written.
    auto prefs = std::make_unique<engine::SqlitePreferences>(config_.saveFile, !config_.headless);
    const auto& report = prefs->openReport();
    using O = engine::SqlitePreferences::Outcome;
    if (report.outcome == O::RestoredFromBackup)
      saveProblem_ = fmt::format("The save was damaged and has been restored from its backup ({}).", report.problem);
    else if (report.outcome == O::StartedEmpty)
      saveProblem_ = fmt::format("The save was damaged and no good backup was found ({}); it was kept as {}.",
                                 report.problem, report.damagedPath);
    else if (report.outcome == O::Unavailable)
      saveProblem_ = fmt::format("The save cannot be opened ({}); progress will not be kept.", report.problem);
    else if (report.outcome == O::ReadOnly)
      saveProblem_ = fmt::format("The save was read but cannot be written ({}); progress is not kept {}.",
                                 report.problem, report.noRoom ? "until space returns" : "while it cannot be written");
    else if (report.outcome == O::InUse)
      saveProblem_ = fmt::format("The save {} is in use by another game; progress will not be kept.", config_.saveFile);
    saveInUse_ = report.outcome == O::InUse;
    // A read-only save still counts as kept, so it is watched and tried again at quit. Only a save
    // that could not be opened, or that another game holds, is left out.
    saveKept_ = report.outcome != O::Unavailable && !saveInUse_;
    // Taken before the move below. The store belongs to the services and then to the engine, so
    // the pointer is good for as long as engine_ lives.
    sqlitePrefs_ = prefs.get();
    if (!saveProblem_.empty()) engine::Log::Warning(saveProblem_);
    services.prefs = std::move(prefs);
    // Opened after the preferences, which move a damaged file aside first; a save that
    // another game holds is not written by this one at all.
    if (saveInUse_)
      services.gameServices = std::make_unique<engine::MemoryGameServices>();
    else
      services.gameServices = std::make_unique<engine::LocalGameServices>(config_.saveFile);
  } else {
    auto prefs = std::make_unique<engine::MemoryPreferences>();
    // Integers are stored with SetInt and the other alternative with SetString, so each value
    // keeps its type. The key gets a capture of its own because a structured binding is not
    // captured implicitly in every language mode.
    if (config_.initialValues)
      for (auto& [key, value] : config_.initialValues->values())
        std::visit(
            [&, &k = key](auto& v) {
              if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int>)
                prefs->SetInt(k, v);
              else
                prefs->SetString(k, v);
            },
            value);
    prefs->Flush();
    services.prefs = std::move(prefs);
    services.gameServices = std::make_unique<engine::MemoryGameServices>();
  }

  std::string clockUrl = config_.clockUrl.empty() ? s.clockUrl : config_.clockUrl;
  // A headless run reaches the network only when a clock address was given in the config. Without
  // one, the address from the settings is still used, but the fake fetcher answers it from clock_.
  if (config_.headless && config_.clockUrl.empty()) {
    auto web = std::make_unique<engine::FakeWebFetch>();
    fakeWeb_ = web.get();
    services.web = std::move(web);
  } else {
    engine::CurlWebFetchOptions o;
    // The settings hold seconds and the option takes milliseconds: 2.5 becomes 2500, and fractions
    // of a millisecond are cut off.
    o.timeoutMs = static_cast<long>(s.timeoutSeconds * 1000);
    o.caFile = s.caFile;
    // The window's first frame does not wait for the web library: it loads after that.
    if (config_.headless)
      services.web = std::make_unique<engine::CurlWebFetch>(o);
    else
      services.web = std::make_unique<engine::LateWebFetch>(o);
  }

  auto ads = std::make_unique<engine::HouseAds>(s.houseAdCountdownSeconds);
  houseAds_ = ads.get();
  if (config_.headless) ads->SetAutomatic(false);
  services.ads = std::move(ads);

#ifdef FT_HAVE_FRONTEND
  // The window opens the sound device once it shows (see RunWindowWhileLoading).
  if (!config_.headless) services.audio = std::make_unique<frontend::LateAudio>();
#endif
  if (config_.headless) {
    auto app = std::make_unique<engine::HeadlessApplication>();
    headlessApp_ = app.get();
    services.app = std::move(app);
  } else {
    services.app = std::make_unique<engine::DesktopApplication>();
  }
  services.app->version = FT_VERSION;

  // The services are moved out here, so from now on the backends are reached through the engine or
  // through the raw pointers saved above.
  engine_ = std::make_unique<engine::Engine>(std::move(services), config_.seed);
  if (fakeWeb_) {
    engine::Engine* e = engine_.get();
    // The real time is read when a request is answered, not when the address is registered, so the
    // clock runs on between two requests.
    fakeWeb_->Serve(clockUrl,
                    [this, e](engine::WebResult& reply) { clock_.Answer(e->time.realtimeSinceStartup, reply); });
  }

  if (artLoader.joinable()) {
    // The join comes before artFailed or art is read, since the loader may write to both until it
    // ends. A failed load then fails the constructor, as it would have without the thread.
    artLoader.join();
    if (artFailed) std::rethrow_exception(artFailed);
    engine_->resources.Take(std::move(art));
  } else {
    ArtCache::Register(engine_->resources, config_.artCacheFolder);
  }
  GameSceneOptions options;
  options.clockUrl = clockUrl;
  options.clockTimeoutSeconds = s.timeoutSeconds;
  options.leaderBoardId1 = s.leaderboardScore;
  options.leaderBoardId2 = s.leaderboardMoney;
  options.leaderBoardId3 = s.leaderboardProduction;
  options.versionUrl = s.versionUrl;
  options.versionTestMode = s.versionTestMode;
  options.storeHost = s.storeHost;
  options.packageId = s.packageId;
  options.developerId = s.developerId;
  options.adAppId = s.adAppId;
  options.bannerUnitId = s.bannerUnitId;
  options.rewardedUnitId = s.rewardedUnitId;
  engine::GameObject& central = BuildGameScene(*engine_, options);
  // sites: the sound managers, the factory panels, the site buildings and their components.
  BuildFactorySites(*engine_, central);
  engine_->Boot();
  if (!saveProblem_.empty()) TellPlayer(saveProblem_);
  if (sqlitePrefs_ && saveKept_) WatchSave();
}

// Each check arms the next one half a second later. shownFailing_ remembers the last state told,
// so only changes produce a message: failing, failing, saved, failing gives one warning, silence,
// the good news and a second warning.
void GameSession::WatchSave() {
  // A failing save is shown while it lasts: the player should not quit believing it kept.
  engine_->scheduler.After(
      0.5, engine::Clock::Real,
      [this] {
        const bool failing = sqlitePrefs_->failing();
        if (failing && !shownFailing_) {
          shownFailing_ = true;
          std::string text = fmt::format(
              "The game cannot be saved right now ({}); your progress is kept and saving is "
              "retried.",
              sqlitePrefs_->failure());
          // A problem found at open has already been shown, so the warning is held back then.
          // shownFailing_ is set all the same, so a recovery is still announced; that clears
          // saveProblem_, and a later failure is shown in full.
          if (saveProblem_.empty()) TellPlayer(text);
        } else if (!failing && shownFailing_) {
          shownFailing_ = false;
          saveProblem_.clear();
          TellPlayer("The game is saved again.");
        }
        WatchSave();
      },
      nullptr, engine::Wake::WithOthers);
}

// False means that progress which should have been kept is lost. A save in memory, one that could
// not be opened and one held by another game all return true, because the player was never
// promised that they would be kept. FlushFor is given the time limit and decides the result for
// the rest.
bool GameSession::SaveAtQuit(double seconds) {
  if (!engine_) return true;
  if (!sqlitePrefs_ || !saveKept_) {
    engine_->prefs().Flush();
    return true;
  }
  if (sqlitePrefs_->FlushFor(seconds)) return true;
  std::string text = fmt::format("The game could not be saved ({}); the progress since the last save is lost.",
                                 sqlitePrefs_->failure());
  engine::Log::Warning(text);
  TellPlayer(text);
  return false;
}

// Does nothing when the scene has no message panel or its parts do not resolve, so a caller cannot
// tell whether the text was shown; the callers that must leave a trace log it too.
void GameSession::TellPlayer(const std::string& text) {
  // Told once, after the start: the game's message panel is looked up here.
  engine::GameObject* panel = engine_->scene().Find("message");
  PanelParts<MessagePart> parts;
  if (!panel || !parts.Resolve(panel->GetChild(0), "GameSession")) return;
  ShowMessagePanel(panel, parts, text);
}

// Commits what is left for callers that never went through SaveAtQuit. It runs before the members
// are destroyed, while the engine still owns the store.
GameSession::~GameSession() {
  if (engine_) engine_->prefs().Flush();
}

// SaveAtQuit returns false only with a SQLite store present, so sqlitePrefs_ is not null below. An
// earlier failure keeps its own status: 0 becomes 1, while 2 stays 2.
int GameSession::Finish(int status, std::ostream& err) {
  if (SaveAtQuit(kQuitSaveSeconds)) return status;
  err << "factorytown: the game could not be saved: " << sqlitePrefs_->failure() << "\n";
  return status == 0 ? 1 : status;
}

// Hooks that this session cannot serve stay empty, and the driver reports their commands as not
// available. The lambdas hold this and a plain engine pointer, so the result must not outlive the
// session.
DriverHooks GameSession::Hooks() {
  DriverHooks h;
  engine::Engine* e = engine_.get();
  if (fakeWeb_) {
    h.clockSet = [this, e](int y, int mo, int d, int hh, int mi, int sec) {
      clock_.Set(y, mo, d, hh, mi, sec, e->time.realtimeSinceStartup);
    };
    h.clockAdd = [this](long long sec) { clock_.Add(sec); };
    h.clockFail = [this] { clock_.FailNext(); };
    h.clockRaw = [this](const std::string& text) { clock_.RawNext(text); };
    h.webReply = [this](const std::string& url, const std::string& text) { fakeWeb_->Reply(url, text); };
    h.webFail = [this](const std::string& url) { fakeWeb_->Fail(url, "failed (scripted)"); };
  }
  if (headlessApp_)
    h.net = [this](bool on) {
      headlessApp_->SetReachability(on ? engine::Reachability::ReachableViaLocalArea
                                       : engine::Reachability::NotReachable);
    };
  // Reads args[0] unchecked, so the caller must pass at least the kind; the driver does so by
  // refusing a bare "ad". The result is an error text, empty on success. Words after the kind are
  // joined by single spaces.
  h.ad = [this](const std::vector<std::string>& args) -> std::string {
    static const std::pair<const char*, engine::AdEvent> kinds[] = {
        {"loaded", engine::AdEvent::Loaded},        {"failed", engine::AdEvent::FailedToLoad},
        {"opening", engine::AdEvent::Opening},      {"started", engine::AdEvent::Started},
        {"reward", engine::AdEvent::Rewarded},      {"closed", engine::AdEvent::Closed},
        {"leave", engine::AdEvent::LeftApplication}};
    for (auto& [name, event] : kinds)
      if (args[0] == name) {
        std::string message;
        for (std::size_t i = 1; i < args.size(); ++i) message += (i > 1 ? " " : "") + args[i];
        houseAds_->Inject(event, message);
        if (!houseAds_->WaitDelivered()) return "the ad notice was not delivered in time";
        return "";
      }
    return fmt::format("unknown ad notice '{}'", args[0]);
  };
  h.state = [this] { return State(); };
#ifdef FT_HAVE_FRONTEND
  h.shot = [this](const std::string& path) { return frontend::RenderToPng(*engine_, path); };
  h.shotSized = [this](const std::string& path, int width, int height) {
    return frontend::RenderToPng(*engine_, path, width, height);
  };
#endif
  return h;
}

// Each call makes a new driver, so line numbers and the error count start again, while the engine
// and its scene carry on from the previous script.
int GameSession::RunScript(std::istream& in, std::ostream& out, std::ostream& err) {
  HeadlessDriver driver(*engine_, Hooks(), out, err);
  return driver.Run(in);
}

int GameSession::RunScript(ScriptReader& in, std::ostream& out, std::ostream& err) {
  HeadlessDriver driver(*engine_, Hooks(), out, err);
  return driver.Run(in);
}

// A missing central object gives an empty object, and a missing component leaves out just its own
// keys, so a reader must not count on every key being there.
nlohmann::json GameSession::State() {
  nlohmann::json j = nlohmann::json::object();
  engine::GameObject* central = engine_->scene().Find("GameManager");
  if (!central) return j;
  if (auto* gm = central->GetComponent<GameManager>()) {
    j["item"] = gm->item;
    // The keys are not the field names: "count" holds queued, "fcount" holds finished and "locks"
    // holds built. Scripts read the keys, so renaming a field must leave them alone.
    j["count"] = SiteProgress::Column(gm->sites, &SiteProgress::queued);
    j["fcount"] = SiteProgress::Column(gm->sites, &SiteProgress::finished);
    j["work"] = SiteProgress::Column(gm->sites, &SiteProgress::working);
    j["locks"] = SiteProgress::Column(gm->sites, &SiteProgress::built);
    j["completion"] = SiteProgress::RecordTexts(gm->sites, &SiteProgress::outputs);
    j["timeArray"] = SiteProgress::RecordTexts(gm->sites, &SiteProgress::end);
  }
  if (auto* tm = central->GetComponent<TimeManager>()) {
    j["server"] = tm->server;
  }
  return j;
}
