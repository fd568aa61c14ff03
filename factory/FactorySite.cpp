#include "factory/FactorySite.h"

#include <fmt/format.h>

#include <charconv>
#include <climits>

#include "core/Database.h"
#include "core/GameManager.h"
#include "core/ItemDatabase.h"
#include "core/JobTimes.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "engine/Wires.h"
#include "factory/SitePanel.h"
#include "factory/SiteWidgets.h"
#include "services/BGMSoundManager.h"
#include "services/SFXSoundManager.h"

using engine::GameObject;

using namespace site_widgets;

FactorySite::FactorySite(FactorySiteConfig row) : row_(std::move(row)) {
  dbNum = row_.dbNum;
  makeitem = row_.makeitem;
  buildCount1 = row_.buildCount1;
  buildCount2 = row_.buildCount2;
  buildCoins = row_.buildCoins;
  if (!row_.tallFromScene) tall = static_cast<float>(row_.tall);
  Bind("Open", &FactorySite::Open);
  Bind("Make", &FactorySite::Make);
  Bind("Close", &FactorySite::Close);
  Bind("Item", &FactorySite::StartOwnJob);
  Bind("TimeSkip", &FactorySite::TimeSkip);
  Bind("Collect", &FactorySite::Collect);
}

SiteProgress& FactorySite::Progress() {
  if (SiteProgress* p = gm->Site(dbNum)) return *p;
  scratch_ = {};
  return scratch_;
}

int FactorySite::Stock(int id) const {
  if (id < 0 || static_cast<std::size_t>(id) >= gm->item.size()) return 0;
  return gm->item[static_cast<std::size_t>(id)];
}

void FactorySite::Take(int id, int units) {
  if (id >= 0 && static_cast<std::size_t>(id) < gm->item.size()) gm->item[static_cast<std::size_t>(id)] -= units;
}

SFXSoundManager* FactorySite::Sfx() const {
  return Get<SFXSoundManager>(sfxManager);
}

BGMSoundManager* FactorySite::Bgm() const {
  return Get<BGMSoundManager>(bgmManager);
}

void FactorySite::Wires(engine::WireCheck& check) const {
  check("factory", factory)("unlock", unlock)("buttonImage", buttonImage);
  check("db", db)("gm", gm)("timeManager", timeManager);
}

void FactorySite::Start() {
  // The central object's catalogue.
  if (auto* catalogue = gameObject().GetComponent<ItemDatabase>()) itemdb = &catalogue->items;
  // The product's catalogue fields, copied once: nothing reads the catalogue again.
  if (itemdb && makeitem >= 0 && static_cast<std::size_t>(makeitem) < itemdb->size()) {
    const Item& entry = (*itemdb)[static_cast<std::size_t>(makeitem)];
    item.itemName = entry.itemName;
    item.timeValue = entry.timeValue;
    item.itemNeed1 = entry.itemNeed1;
    item.itemNeed2 = entry.itemNeed2;
    item.itemNeed3 = entry.itemNeed3;
    item.need1Count = entry.need1Count;
    item.need2Count = entry.need2Count;
    item.need3Count = entry.need3Count;
    item.bItemNeed1 = entry.bItemNeed1;
    item.bItemNeed2 = entry.bItemNeed2;
  } else {
    engine::Log::Warning(fmt::format("{}: item {} is not in the catalogue", row_.className, makeitem));
  }
  timeValue = item.timeValue;
  nItem1 = item.itemNeed1;
  nItem2 = item.itemNeed2;
  nItem3 = item.itemNeed3;
  need1Count = item.need1Count;
  need2Count = item.need2Count;
  need3Count = item.need3Count;
  bItem1 = item.bItemNeed1;
  bItem2 = item.bItemNeed2;
  title = item.itemName + " Factory";
  Show(factory, false);
  engine::Scene& scene = engine().scene();
  sfxManager = scene.Find("SfxManager");
  bgmManager = scene.Find("BgmManager");
  // The panels' parts, once; a missing part is logged and its step skipped.
  panel_.Resolve(factory->GetChild(0), row_.className);
  offer_.Resolve(unlock->GetChild(0), row_.className);
  // The building: its bar, built mark, smoke and image are looked up once here so that
  // the task never searches; its button opens the site, and its sprite now is the built look.
  building_.Resolve(buttonImage, row_.className);
  slider_1 = building_[BuildingPart::Bar];
  builtMark_ = building_[BuildingPart::Sign];
  buildingBar_ = Get<engine::Slider>(slider_1);
  smoke_ = building_.Get<engine::ParticleEmitter>(BuildingPart::Smoke);
  badge_ = building_[BuildingPart::Badge];
  badgeText_ = badge_ && badge_->childCount() > 0 ? Get<engine::Text>(badge_->GetChild(0)) : nullptr;
  Show(badge_, false);
  // The sign names what the site makes.
  if (auto* sign = Get<engine::Text>(builtMark_); sign && !item.itemName.empty()) sign->text = item.itemName;
  buildingImage_ = buttonImage->GetComponent<engine::Image>();
  if (auto* button = buttonImage->GetComponent<engine::Button>()) button->AddListener(*this, "Open");
  if (row_.tallFromScene) tall = buttonImage->localPosition->y;
  if (const auto* rect = buttonImage->GetComponent<engine::RectTransform>()) builtSize_ = rect->size();
  build = buildingImage_ ? buildingImage_->sprite : nullptr;
  // The sprites the panels and the building switch between.
  const engine::Resources& res = engine().resources;
  emptyQueueLine = res.LoadSprite("Button/metalPanel");
  emptyOutputLine = res.LoadSprite("Button/blue_panel");
  noneBuild = res.LoadSprite("Road/landscapeTiles_083");
  coin = res.LoadSprite("Icon/coin");
  auto icon = [&res](int id) { return res.LoadSprite(fmt::format("ItemIcons/{}", id)); };
  unlockImg = icon(makeitem);
  bItemImg1 = icon(bItem1);
  bItemImg2 = icon(bItem2);
  nItemImg1 = icon(nItem1);
  nItemImg2 = icon(nItem2);
  nItemImg3 = icon(nItem3);
  LowerStaleFlags();
  // A site the town starts with is built from the first run on.
  if (row_.alwaysBuilt) Progress().built = 1;
  // Its per-frame step fills an open production panel: none is open yet.
  SetUpdateIdle(!panelOpen);
  // The repeating task; its first pass runs now and shows the site whatever came before.
  shown_.reset();
  Updater(0.1f);
}

void FactorySite::LowerStaleFlags() {
  // The flags reach the save up to one pass after the counts: a flag above the finished
  // count would otherwise be collected as a unit that was never made.
  SiteProgress& p = Progress();
  int raised = 0;
  for (int g : p.outputs) raised += g != 0;
  if (raised <= p.finished) return;
  for (int k = 5; k >= 0 && raised > p.finished; --k) {
    if (p.outputs[static_cast<std::size_t>(k)] != 0) {
      p.outputs[static_cast<std::size_t>(k)] = 0;
      --raised;
    }
  }
  gm->CompletionSave();
}

void FactorySite::Open() {
  Locker(Progress().built, unlock, factory);
}

void FactorySite::Locker(int locks, GameObject* unlockPanel, GameObject* factoryPanel) {
  if (locks == 1) {
    if (BGMSoundManager* bgm = Bgm()) bgm->PlayFactory(row_.musicTrack);
    Factory();
    Show(factoryPanel, true);
    return;
  }
  if (locks != 0 || !unlockPanel) return;
  Show(unlockPanel, true);
  if (SFXSoundManager* sfx = Sfx()) sfx->PlayClick();
  SitePanel(*this).FillOffer(unlockPanel);
}

void FactorySite::Builder(int units1, int units2, int coins) {
  if (Stock(bItem1) < units1 || Stock(bItem2) < units2 || db->money < coins) {
    Show(gm->itemNotEnough, true);
    return;
  }
  Take(bItem1, units1);
  Take(bItem2, units2);
  db->money -= coins;
  Progress().built = 1;
  gm->ItemSave();
  gm->LockSave();
  Show(unlock, false);
  if (SFXSoundManager* sfx = Sfx()) sfx->PlayBuild();
}

void FactorySite::Make() {
  Builder(buildCount1, buildCount2, buildCoins);
}

void FactorySite::Close() {
  if (factory->activeSelf()) {
    if (BGMSoundManager* bgm = Bgm()) bgm->StopFactory(row_.musicTrack);
    factory->SetActive(false);
    panelOpen = false;
    SetUpdateIdle(true);
  }
  if (unlock->activeSelf()) {
    if (SFXSoundManager* sfx = Sfx()) sfx->PlayClick();
    unlock->SetActive(false);
  }
}

void FactorySite::StartJob(int needA, int needB, int needC) {
  if (Stock(nItem1) < needA || Stock(nItem2) < needB || Stock(nItem3) < needC) {
    Show(gm->itemNotEnough, true);
    return;
  }
  SiteProgress& p = Progress();
  if (p.queued == 0) {
    Take(nItem1, needA);
    Take(nItem2, needB);
    Take(nItem3, needC);
    p.end = DateTime::AddSeconds(timeManager->server, timeValue);
    if (SFXSoundManager* sfx = Sfx()) sfx->PlayMake();
  }
  const int n = p.queued;
  if (n > 5) return;
  if (n != 0) {
    Take(nItem1, needA);
    Take(nItem2, needB);
    Take(nItem3, needC);
    if (SFXSoundManager* sfx = Sfx()) sfx->PlayMake();
  }
  p.working = 1;
  p.queued += 1;
  gm->WorkSave();
  gm->CountsSave();
  gm->ItemSave();
  // The end goes into the same save as the count that started it.
  gm->TimeArraySave();
}

void FactorySite::Complete() {
  SiteProgress& p = Progress();
  const int n = p.queued, f = p.finished;
  if (n >= 1 && f != 6) {
    p.queued = n - 1;
    p.finished = f + 1;
    gm->CountsSave();
    // Chained to the previous end, not to now: jobs that ended while the game was
    // closed finish one per pass.
    if (p.queued >= 1) p.end = DateTime::AddSeconds(p.end, timeValue);
    gm->TimeArraySave();
  } else if (n >= 1 && f == 6) {
    p.end = DateTime::AddSeconds(timeManager->server, 0);
    gm->TimeArraySave();
  } else if (n == 0) {
    p.working = 0;
    gm->WorkSave();
  }
}

void FactorySite::TimeSkip() {
  SiteProgress& p = Progress();
  const DateTimeRecord before = p.end;
  timeManager->TimeCash(p.working, p.finished, p.end, remaining);
  if (p.end == before) return;
  // The skip has paid and saved: store the new end in the same save, or a restart
  // before the next pass would bring back the old end with the cash gone.
  gm->TimeArraySave();
  db->DataSave();
}

void FactorySite::Collect(GameObject* button) {
  GameObject* pressed = engine().events.currentSelectedGameObject.Resolve();
  const engine::Image* image = Get<engine::Image>(pressed);
  SiteProgress& p = Progress();
  if (image && image->sprite && image->sprite == unlockImg && db->all < db->size && p.finished >= 1) {
    if (SFXSoundManager* sfx = Sfx()) sfx->PlayCollect();
    p.finished -= 1;
    if (makeitem >= 0 && static_cast<std::size_t>(makeitem) < gm->item.size())
      gm->item[static_cast<std::size_t>(makeitem)] += 1;
    // The score stops at the top of the int range, as the coins do.
    if (row_.closingSite) db->score = db->score > INT_MAX - 100 ? INT_MAX : db->score + 100;
    gm->CountsSave();
    gm->ItemSave();
    db->allProduction += 1;
    if (row_.closingSite && db->endCount == 0) {
      Show(endMessage ? endMessage : gm->endMessage, true);
      db->endCount = 1;
    }
    if (button) {
      static constexpr const char* kNames[6] = {"Line1F", "Line2F", "Line3F", "Line4F", "Line5F", "Line6F"};
      for (std::size_t k = 0; k < 6; ++k)
        if (button->name == kNames[k]) p.outputs[k] = 0;
      gm->CompletionSave();
    }
    return;
  }
  if (db->all >= db->size) Show(gm->fullMessage, true);
}

void FactorySite::Factory() {
  panelOpen = true;
  SetUpdateIdle(false);
  SitePanel(*this).FillProduction();
}

void FactorySite::Update() {
  if (!panelOpen) return;
  SitePanel(*this).Refresh();
}

void FactorySite::Updater(float delayTime) {
  UpdaterPass();
  // What the pass changes follows a clock reply or the player: it need not wake a sleeping loop.
  engine().scheduler.After(
      delayTime, engine::Clock::Game, [this, delayTime] { Updater(delayTime); }, this, engine::Wake::WithOthers);
}

void FactorySite::UpdaterPass() {
  ++passCount_;
  // A finished job completes (at most one a pass), then the time left and its bar.
  const SiteProgress& p = Progress();
  JobTimes::CompareTime(timeManager->server, p.working, p.end, [this] { Complete(); });
  JobTimes::TimeTexts2(timeManager->server, p.working, p.end, remaining);
  const bool built = p.built != 0;
  // Finished units wait in the site until collected, whether or not its panel is open.
  const int waiting = built ? p.finished : 0;
  const Shown shown{built, p.working, waiting, timeValue, DateTime::RemainingSeconds(remaining)};
  if (shown_ == shown) return;
  shown_ = shown;
  JobTimes::ShowRemaining(buildingBar_, timeValue, remaining);
  // The building: built or an empty lot.
  buttonImage->localPosition = {buttonImage->localPosition->x, built ? tall : kEmptyLotY, 0};
  if (auto* rect = buttonImage->GetComponent<engine::RectTransform>(); rect && lotSize.x > 0) {
    const engine::Vec2 size = built ? builtSize_ : lotSize;
    if (rect->size() != size) rect->SetSize(size);
  }
  if (buildingImage_) buildingImage_->sprite = built ? build : noneBuild;
  Show(builtMark_, built);
  Show(slider_1, built);
  if (waiting != badgeShown_) {
    badgeShown_ = waiting;
    Show(badge_, waiting > 0);
    if (badgeText_) badgeText_->text = std::to_string(waiting);
  }
  // The smoke, while the site works.
  if (smoke_) {
    if (p.working == 1)
      smoke_->Play();
    else
      smoke_->Stop();
  }
}
