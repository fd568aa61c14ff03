#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/Item.h"
#include "core/ItemList.h"
#include "core/PanelParts.h"
#include "core/SiteProgress.h"
#include "engine/Component.h"
#include "factory/FactorySiteConfig.h"

namespace engine {
class GameObject;
class Image;
class ParticleEmitter;
class Slider;
class Text;
struct Sprite;
}  // namespace engine
class Database;
class GameManager;
class TimeManager;
class BGMSoundManager;
class SFXSoundManager;

// One factory site: build offer and building, the job queue against the internet clock,
// the output lines, collection into the warehouse, the paid skip and the building's look
// on the town map. Every site runs this with its own row; SitePanel fills the offer and
// the production panel from it.
class FactorySite : public engine::ComponentOf<FactorySite> {
 public:
  static constexpr const char* kType = "FactorySite";
  static constexpr float kEmptyLotY = 717.7f;

  explicit FactorySite(FactorySiteConfig row);
  FactorySite(const FactorySite& other) = default;

  std::string ComponentName() const override { return row_.className; }
  const FactorySiteConfig& row() const { return row_; }

  // What the 0.1 s pass reads of the site, first and side by side: an idle town's passes
  // find each site's in one or two cache lines. The game manager and the clock are wires
  // (see Wires()); the slot and the job's length come from the row and the item.
  GameManager* gm = nullptr;
  TimeManager* timeManager = nullptr;
  int dbNum = 0;
  int timeValue = 0;
  DateTimeRecord remaining{};  // [3] h, [4] min, [5] s of the running job

 private:
  long long passCount_ = 0;
  // What the map shows of the site follows from these alone: a pass that finds them as the
  // last one left them has nothing to show (most passes of an idle town).
  struct Shown {
    bool built = false;
    int working = 0;
    int waiting = 0;
    int timeValue = 0;
    std::int64_t remainingSeconds = 0;
    bool operator==(const Shown&) const = default;
  };
  std::optional<Shown> shown_;

 public:
  // Wires the scene's builder sets (see Wires()): the shared panels, the building and the
  // central object's save store, game manager and clock, which live and go with the site.
  engine::GameObject* factory = nullptr;      // the production panel
  engine::GameObject* unlock = nullptr;       // the build offer
  engine::GameObject* buttonImage = nullptr;  // the building on the town map
  Database* db = nullptr;
  // Optional: the closing site's own closing message; the others, and a closing site
  // without one, show the game manager's.
  engine::GameObject* endMessage = nullptr;

  const engine::Sprite* emptyQueueLine = nullptr;   // a queue line without a job
  const engine::Sprite* emptyOutputLine = nullptr;  // an output line without a unit
  const engine::Sprite* noneBuild = nullptr;
  const engine::Sprite* build = nullptr;
  const engine::Sprite* unlockImg = nullptr;
  const engine::Sprite* bItemImg1 = nullptr;
  const engine::Sprite* bItemImg2 = nullptr;
  const engine::Sprite* coin = nullptr;
  const engine::Sprite* nItemImg1 = nullptr;
  const engine::Sprite* nItemImg2 = nullptr;
  const engine::Sprite* nItemImg3 = nullptr;

  const ItemList* itemdb = nullptr;
  Item item;
  engine::GameObject* sfxManager = nullptr;
  engine::GameObject* bgmManager = nullptr;

  std::array<engine::GameObject*, 6> line{};   // queue lines 1 to 6
  std::array<engine::GameObject*, 6> lineF{};  // output lines 1 to 6
  engine::Slider* slider = nullptr;
  engine::GameObject* slider_1 = nullptr;
  engine::Text* timetext = nullptr;
  engine::Text* cashText = nullptr;

  int nItem1 = 0, nItem2 = 0, nItem3 = 0;
  // The job's recipe: units of ingredients 1 to 3 a job takes.
  int need1Count = 0, need2Count = 0, need3Count = 0;
  int bItem1 = 0, bItem2 = 0;
  std::string title;
  bool panelOpen = false;  // this site fills the production panel every frame
  int makeitem = 0;
  // The build cost: units of build material 1 and 2, and coins.
  int buildCount1 = 0, buildCount2 = 0, buildCoins = 0;
  float tall = 0;
  // The empty lot's size, set by the scene; the built plant keeps the size the scene gave
  // its building. Zero keeps the building's size for both.
  engine::Vec2 lotSize{};

  void Wires(engine::WireCheck& check) const override;
  void Start() override;
  void Update() override;

  void Open();
  void Locker(int locks, engine::GameObject* unlockPanel, engine::GameObject* factoryPanel);
  void Builder(int units1, int units2, int coins);
  void Make();
  void Close();
  // Queues a job that takes these units of the three ingredients.
  void StartJob(int needA, int needB, int needC);
  void Complete();
  void TimeSkip();
  void Collect(engine::GameObject* button);
  // One pass of the 0.1 s task; schedules the next one `delayTime` s of game time later.
  void Updater(float delayTime);
  // The work of one pass, without scheduling the next.
  void UpdaterPass();
  // Passes run so far (tests wait for the next one).
  long long passCount() const { return passCount_; }

  // This site's slot in the game manager: its queue, finished units, job end and output
  // lines. A row whose slot lies outside the slots gets a scratch slot, emptied at every
  // call, so that a bad row cannot write past them.
  SiteProgress& Progress();

 private:
  // The panel fills itself from the site's state and resolved parts.
  friend class SitePanel;

  void Factory();
  // The make button and the scene's build button: the site's own quantities and costs.
  void StartOwnJob() { StartJob(need1Count, need2Count, need3Count); }
  void BuilderOwn() { Builder(buildCount1, buildCount2, buildCoins); }
  void LowerStaleFlags();
  int Stock(int id) const;
  void Take(int id, int units);
  SFXSoundManager* Sfx() const;
  BGMSoundManager* Bgm() const;

  FactorySiteConfig row_;
  // The shared panels' parts and the building's, resolved at start.
  PanelParts<ProductionPart> panel_;
  PanelParts<OfferPart> offer_;
  PanelParts<BuildingPart> building_;
  engine::ParticleEmitter* smoke_ = nullptr;
  engine::GameObject* builtMark_ = nullptr;
  // The map's mark that finished units wait here, and its count.
  engine::GameObject* badge_ = nullptr;
  engine::Text* badgeText_ = nullptr;
  int badgeShown_ = -1;
  engine::Slider* buildingBar_ = nullptr;
  engine::Image* buildingImage_ = nullptr;
  engine::Vec2 builtSize_{};
  SiteProgress scratch_;
};
