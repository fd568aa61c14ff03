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

int& FactorySite::Slot(std::vector<int>& array) {
  if (dbNum < 0 || static_cast<std::size_t>(dbNum) >= array.size()) {
    scratch_ = 0;
    return scratch_;
  }
  return array[static_cast<std::size_t>(dbNum)];
}

std::string* FactorySite::SlotText(std::vector<std::string>& array) {
  if (dbNum < 0 || static_cast<std::size_t>(dbNum) >= array.size()) return nullptr;
  return &array[static_cast<std::size_t>(dbNum)];
}

int FactorySite::Stock(int id) const {
  if (!gm || id < 0 || static_cast<std::size_t>(id) >= gm->item.size()) return 0;
  return gm->item[static_cast<std::size_t>(id)];
}

void FactorySite::Take(int id, int units) {
  if (gm && id >= 0 && static_cast<std::size_t>(id) < gm->item.size()) gm->item[static_cast<std::size_t>(id)] -= units;
}

SFXSoundManager* FactorySite::Sfx() const {
  return Get<SFXSoundManager>(sfxManager);
}

BGMSoundManager* FactorySite::Bgm() const {
  return Get<BGMSoundManager>(bgmManager);
}

bool FactorySite::ParseSix(std::string_view text, std::array<int, 6>& out) {
  out.fill(0);
  bool clean = true;
  std::size_t part = 0, start = 0;
  for (;;) {
    const std::size_t cut = text.find(',', start);
    std::string_view piece = text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
    if (part < out.size()) {
      int value = 0;
      if (DateTime::ParseInt(piece, value))
        out[part] = value;
      else
        clean = false;
    }
    ++part;
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  return clean && part == out.size();
}

void FactorySite::Start() {
  // The central object's save store, game manager, catalogue and clock.
  GameObject& central = gameObject();
  db = central.GetComponent<Database>();
  gm = central.GetComponent<GameManager>();
  timeManager = central.GetComponent<TimeManager>();
  if (auto* catalogue = central.GetComponent<ItemDatabase>()) itemdb = &catalogue->items;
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
  panel_.Resolve(factory ? factory->GetChild(0) : nullptr, row_.className);
  offer_.Resolve(unlock ? unlock->GetChild(0) : nullptr, row_.className);
  // The building: its bar, built mark, smoke and image are looked up once here so that
  // the task never searches; its button opens the site, and its sprite now is the built look.
  if (buttonImage) {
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
    if (row_.tallFromScene) tall = buttonImage->localPosition.y;
    build = buildingImage_ ? buildingImage_->sprite : nullptr;
  } else {
    engine::Log::Warning(fmt::format("{}: no building in the scene", row_.className));
  }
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
  // The end of the running job and the output flags, six integers each.
  if (gm) {
    if (const std::string* t = SlotText(gm->timeArray); t && !ParseSix(*t, completion) && !t->empty())
      engine::Log::Warning(fmt::format("{}: stored end '{}' is not six integers; missing parts read 0", row_.className,
                                       t->substr(0, 60)));
    if (const std::string* g = SlotText(gm->completion); g && !ParseSix(*g, goods) && !g->empty())
      engine::Log::Warning(fmt::format("{}: stored output flags '{}' are not six integers; missing parts read 0",
                                       row_.className, g->substr(0, 60)));
    LowerStaleFlags();
    // A site the town starts with is built from the first run on.
    if (row_.alwaysBuilt) Slot(gm->locks) = 1;
  }
  // The repeating task; its first pass runs now.
  Updater(0.1f);
}

void FactorySite::LowerStaleFlags() {
  // The flags reach the save up to one pass after the counts: a flag above the finished
  // count would otherwise be collected as a unit that was never made.
  const int finished = Slot(gm->fcount);
  int raised = 0;
  for (int g : goods) raised += g != 0;
  if (raised <= finished) return;
  for (int k = 5; k >= 0 && raised > finished; --k) {
    if (goods[static_cast<std::size_t>(k)] != 0) {
      goods[static_cast<std::size_t>(k)] = 0;
      --raised;
    }
  }
  if (std::string* g = SlotText(gm->completion))
    *g = fmt::format("{},{},{},{},{},{}", goods[0], goods[1], goods[2], goods[3], goods[4], goods[5]);
}

void FactorySite::Open() {
  if (!gm) return;
  Locker(Slot(gm->locks), unlock, factory);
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
  if (!gm || !db) return;
  if (Stock(bItem1) < units1 || Stock(bItem2) < units2 || db->money < coins) {
    Show(gm->itemNotEnough, true);
    return;
  }
  Take(bItem1, units1);
  Take(bItem2, units2);
  db->money -= coins;
  Slot(gm->locks) = 1;
  gm->ItemSave();
  gm->LockSave();
  Show(unlock, false);
  if (SFXSoundManager* sfx = Sfx()) sfx->PlayBuild();
}

void FactorySite::Make() {
  Builder(buildCount1, buildCount2, buildCoins);
}

void FactorySite::Close() {
  if (factory && factory->activeSelf()) {
    if (BGMSoundManager* bgm = Bgm()) bgm->StopFactory(row_.musicTrack);
    factory->SetActive(false);
    panelOpen = false;
  }
  if (unlock && unlock->activeSelf()) {
    if (SFXSoundManager* sfx = Sfx()) sfx->PlayClick();
    unlock->SetActive(false);
  }
}

void FactorySite::StartJob(int needA, int needB, int needC) {
  if (!gm || !timeManager) return;
  if (Stock(nItem1) < needA || Stock(nItem2) < needB || Stock(nItem3) < needC) {
    Show(gm->itemNotEnough, true);
    return;
  }
  int& queued = Slot(gm->count);
  if (queued == 0) {
    Take(nItem1, needA);
    Take(nItem2, needB);
    Take(nItem3, needC);
    std::string end = JobTimes::EndFromNow(timeManager->server, timeValue, completion);
    if (std::string* t = SlotText(gm->timeArray)) *t = std::move(end);
    if (SFXSoundManager* sfx = Sfx()) sfx->PlayMake();
  }
  const int n = queued;
  if (n > 5) return;
  if (n != 0) {
    Take(nItem1, needA);
    Take(nItem2, needB);
    Take(nItem3, needC);
    if (SFXSoundManager* sfx = Sfx()) sfx->PlayMake();
  }
  Slot(gm->work) = 1;
  queued += 1;
  gm->WorkSave();
  gm->CountsSave();
  gm->ItemSave();
  // The end goes into the same save as the count that started it.
  gm->TimeArraySave();
}

void FactorySite::Complete() {
  if (!gm || !timeManager) return;
  int& queued = Slot(gm->count);
  int& finished = Slot(gm->fcount);
  const int n = queued, f = finished;
  if (n >= 1 && f != 6) {
    queued = n - 1;
    finished = f + 1;
    gm->CountsSave();
    if (queued >= 1) {
      // Chained to the previous end, not to now: jobs that ended while the game was
      // closed finish one per pass.
      std::string end = JobTimes::EndMovedOn(timeValue, completion);
      if (std::string* t = SlotText(gm->timeArray)) *t = std::move(end);
    }
    gm->TimeArraySave();
  } else if (n >= 1 && f == 6) {
    std::string end = JobTimes::EndFromNow(timeManager->server, 0, completion);
    if (std::string* t = SlotText(gm->timeArray)) *t = std::move(end);
    gm->TimeArraySave();
  } else if (n == 0) {
    Slot(gm->work) = 0;
    gm->WorkSave();
  }
}

void FactorySite::TimeSkip() {
  if (!gm || !timeManager) return;
  const DateTimeRecord before = completion;
  timeManager->TimeCash(Slot(gm->work), Slot(gm->fcount), completion, remaining);
  if (completion == before) return;
  // The skip has paid and saved: store the new end in the same save, or a restart
  // before the next pass would bring back the old end with the cash gone.
  if (std::string* t = SlotText(gm->timeArray)) *t = DateTime::Text(completion);
  gm->TimeArraySave();
  if (db) db->DataSave();
}

void FactorySite::Collect(GameObject* button) {
  if (!gm || !db) return;
  GameObject* pressed = engine().events.currentSelectedGameObject.Resolve();
  const engine::Image* image = Get<engine::Image>(pressed);
  int& finished = Slot(gm->fcount);
  if (image && image->sprite && image->sprite == unlockImg && db->all < db->size && finished >= 1) {
    if (SFXSoundManager* sfx = Sfx()) sfx->PlayCollect();
    finished -= 1;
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
        if (button->name == kNames[k]) goods[k] = 0;
    }
    return;
  }
  if (db->all >= db->size) Show(gm->fullMessage, true);
}

void FactorySite::Factory() {
  panelOpen = true;
  SitePanel(*this).FillProduction();
}

void FactorySite::Update() {
  if (!panelOpen || !gm) return;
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
  if (!gm || !timeManager) return;
  // A finished job completes (at most one a pass), then the time left and its bar.
  JobTimes::CompareTime(timeManager->server, Slot(gm->work), completion, [this] { Complete(); });
  JobTimes::TimeTexts2(timeManager->server, Slot(gm->work), completion, remaining);
  JobTimes::ShowRemaining(buildingBar_, timeValue, remaining);
  // The building: built or an empty lot.
  if (buttonImage) {
    const bool built = Slot(gm->locks) != 0;
    buttonImage->localPosition = {buttonImage->localPosition.x, built ? tall : kEmptyLotY, 0};
    if (buildingImage_) buildingImage_->sprite = built ? build : noneBuild;
    Show(builtMark_, built);
    Show(slider_1, built);
    // Finished units wait in the site until collected, whether or not its panel is open.
    const int waiting = built ? Slot(gm->fcount) : 0;
    if (waiting != badgeShown_) {
      badgeShown_ = waiting;
      Show(badge_, waiting > 0);
      if (badgeText_) badgeText_->text = std::to_string(waiting);
    }
  }
  // The smoke, while the site works.
  if (smoke_) {
    if (Slot(gm->work) == 1)
      smoke_->Play();
    else
      smoke_->Stop();
  }
}
