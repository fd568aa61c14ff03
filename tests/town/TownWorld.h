/*
 * Boots a complete town inside a test, with in-memory preferences, a recording sound component and
 * a scripted leaderboard in place of real services. The constructor fills the store, hands the
 * services to the engine, lets Build wire the central object, its panels and the town scene, and
 * then boots. Tests drive the game with Frames and reach its state through raw pointers to objects
 * that the engine or its scene holds. StockList and PlayedSeed prepare the stored keys that the
 * constructor's seed step writes.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Database.h"
#include "core/EffectSounds.h"
#include "core/GameManager.h"
#include "core/Inventory.h"
#include "core/ItemDatabase.h"
#include "core/PanelParts.h"
#include "core/Slot.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "scene/TownScene.h"
#include "tests/support/PlayedSave.h"
#include "town/Sell.h"
#include "town/Sells.h"
#include "town/Tutorial.h"

// Counts the effect calls the town code makes.
class FakeSfx : public engine::ComponentOf<FakeSfx>, public EffectSounds {
 public:
  static constexpr const char* kType = "SFXSoundManager";
  void PlayClick() override { played.push_back("click"); }
  void PlayCoin() override { played.push_back("coin"); }
  void PlayLightClick() override { played.push_back("light"); }
  std::vector<std::string> played;
};

// A leaderboard service whose sign-in answer the test picks.
class FakeBoards : public engine::GameServices {
 public:
  bool signInAnswer = true;
  std::vector<std::pair<std::string, std::int64_t>> reports;
  void Activate() override {}
  // Answers before returning, so the callback runs inside the caller's own call.
  void SignIn(const std::function<void(bool)>& done) override { done(signInAnswer); }
  bool IsSignedIn() const override { return signInAnswer; }
  void ReportScore(std::int64_t score, const std::string& id, std::function<void(bool)> done) override {
    reports.emplace_back(id, score);
    done(true);
  }
  // Rows come back in the order they were reported, unsorted and with duplicates; a board without
  // reports gives an empty list.
  std::vector<engine::BoardScore> Scores(const std::string& id) const override {
    std::vector<engine::BoardScore> out;
    for (auto& [board, score] : reports)
      if (board == id) out.push_back({"You", score});
    return out;
  }
};

// The central object with the game manager, save store and catalogue, the game
// manager's panels as plain dialogs (a backdrop whose child 0 is the box), and the town
// scene on top, booted from `prefs`. Item icons "ItemIcons/1".. are registered.
struct TownWorld {
  std::unique_ptr<engine::Engine> engine;
  FakeBoards* boards = nullptr;
  engine::GameObject* central = nullptr;
  GameManager* gm = nullptr;
  Database* db = nullptr;
  ItemDatabase* catalogue = nullptr;
  Inventory* inventory = nullptr;
  Sells* sells = nullptr;
  Tutorial* tutorial = nullptr;
  FakeSfx* sfx = nullptr;
  engine::GameObject* factory = nullptr;  // a production panel stand-in
  engine::GameObject* unlock = nullptr;   // a build offer stand-in

  // `seed` writes stored keys before the save is loaded.
  explicit TownWorld(const std::function<void(engine::PreferencesStore&)>& seed = {},
                     const engine::PreferencesStore* carry = nullptr) {
    engine::Services services;
    auto prefs = std::make_unique<engine::MemoryPreferences>();
    // The cast is unchecked, so carry must really be a MemoryPreferences, as the prefs of another
    // TownWorld are. Copying gives this world its own store, which leaves the first world's keys
    // untouched and acts like a restart from its save.
    if (carry) *prefs = static_cast<const engine::MemoryPreferences&>(*carry);
    // Runs after the copy, so a seeded key replaces the carried one.
    if (seed) seed(*prefs);
    services.prefs = std::move(prefs);
    auto fake = std::make_unique<FakeBoards>();
    // Taken before the move, as the unique_ptr is empty afterwards; the services then own the
    // object, and boards must not be used once the engine is gone.
    boards = fake.get();
    services.gameServices = std::move(fake);
    engine = std::make_unique<engine::Engine>(std::move(services));
    for (int id = 1; id <= ItemDatabase::kMaxId; ++id)
      engine->resources.AddSprite({"ItemIcons/" + std::to_string(id), 1, 1, {0xffffffffu}});
    // The start steps work through the game manager's pointers, so the panels must be wired before
    // Boot.
    Build();
    engine->Boot();
  }

  // Builds backdrop, Box and text as a chain of first children, which is why MessageText can reach
  // a text with GetChild(0) twice. The size goes to the box alone; the backdrop stretches over its
  // parent through its anchors.
  engine::GameObject& Dialog(const std::string& name, engine::GameObject* parent, engine::Vec2 size) {
    engine::GameObject& o = engine->scene().CreateObject(name, parent);
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    engine::GameObject& box = engine->scene().CreateObject("Box", &o);
    box.AddComponent<engine::RectTransform>().SetSize(size);
    // Child 0 is a message dialog's text; the panels that the game resolves by part
    // get their parts below.
    engine::GameObject& text = engine->scene().CreateObject(PartName(MessagePart::Text), &box);
    text.AddComponent<engine::Text>();
    return o;
  }

  void Build() {
    engine::Scene& scene = engine->scene();
    scene.DeclareStartOrder({"GameManager", "ItemDatabase", "Inventory", "Sells", "FactorySite", "Quest"});
    central = &scene.CreateObject("GameManager");
    gm = &central->AddComponent<GameManager>();
    db = &central->AddComponent<Database>();
    catalogue = &central->AddComponent<ItemDatabase>();
    gm->db = db;
    catalogue->db = db;
    gm->leaderBoardId1 = "score";
    gm->leaderBoardId2 = "allMoney";
    gm->leaderBoardId3 = "allProduction";
    engine::GameObject& sfxObject = scene.CreateObject("SfxManager");
    sfx = &sfxObject.AddComponent<FakeSfx>();
    gm->effects = sfx;
    engine::GameObject& canvas = scene.CreateObject("MainCanvas");
    auto& crt = canvas.AddComponent<engine::RectTransform>();
    crt.anchorMin = {0, 0};
    crt.anchorMax = {1, 1};
    gm->title = &Dialog("title", &canvas, {100, 100});
    gm->main = &Dialog("main", &canvas, {100, 100});
    gm->warehouse = &Dialog("warehouse", &canvas, {640, 600});
    gm->setting = &Dialog("setting", &canvas, {100, 100});
    gm->sell = &Dialog("sell", &canvas, {520, 380});
    gm->fullMessage = &Dialog("fullMessage", &canvas, {100, 100});
    gm->reviewMessage = &Dialog("reviewMessage", &canvas, {100, 100});
    gm->warehouseShop = &Dialog("warehouseShop", &canvas, {100, 100});
    // The shop's box holds the parts of ShopPart only.
    engine::GameObject& shopBox = *gm->warehouseShop->GetChild(0);
    // Reuses the text that Dialog already made as the title, so the loop below starts at 1 and
    // adds buttons for the remaining parts.
    shopBox.GetChild(0)->name = PartName(ShopPart::Title);
    for (std::size_t i = 1; i < PanelParts<ShopPart>::kCount; ++i)
      scene.CreateObject(PartName(ShopPart(i)), &shopBox).AddComponent<engine::Button>();
    gm->warehouseExpandMoney = &Dialog("warehouseExpandMoney", &canvas, {100, 100});
    gm->warehouseExpandCash = &Dialog("warehouseExpandCash", &canvas, {100, 100});
    gm->message = &Dialog("message", &canvas, {100, 100});
    // Added after the text, so the text remains child 0 for MessageText.
    scene.CreateObject(PartName(MessagePart::Ok), gm->message->GetChild(0)).AddComponent<engine::Button>();
    gm->endMessage = &Dialog("endMessage", &canvas, {100, 100});
    gm->itemNotEnough = &Dialog("itemNotEnough", &canvas, {100, 100});
    gm->combinationPanel = &Dialog("combinationPanel", &canvas, {100, 100});
    gm->cashShop = &Dialog("cashShop", &canvas, {100, 100});
    gm->coinScroll = &Dialog("coinScroll", gm->cashShop, {100, 100});
    gm->itemScroll = &Dialog("itemScroll", gm->cashShop, {100, 100});
    gm->exit = &Dialog("exit", &canvas, {100, 100});
    for (engine::Text** label : {&gm->moneyExpandText, &gm->cashExpandText})
      *label = &scene.CreateObject("label", &canvas).AddComponent<engine::Text>();
    // As the game scene leaves them: the start step hides the others.
    for (engine::GameObject* p :
         {gm->warehouseShop, gm->warehouseExpandMoney, gm->reviewMessage, gm->itemNotEnough, gm->combinationPanel})
      p->SetActive(false);
    factory = &Dialog("factory", &canvas, {100, 100});
    factory->SetActive(false);
    unlock = &Dialog("unlock", &canvas, {100, 100});
    unlock->SetActive(false);
    // Adds Inventory and Sells to the central object, so the two lookups below must come after it.
    tutorial = &BuildTownScene(*engine, *central);
    tutorial->factory = factory;
    tutorial->unlock = unlock;
    inventory = central->GetComponent<Inventory>();
    sells = central->GetComponent<Sells>();
  }

  void Frames(int n) {
    // The fixed step makes 60 frames one second of game time, however long they really take.
    for (int i = 0; i < n; ++i) engine->Frame(1.0 / 60);
  }
  // Hands out a reference, so Stock(1) = 2 changes the live count in place. The stored item list
  // is separate, and tests that carry stock into a second world call ItemSave first.
  int& Stock(int id) { return gm->item[static_cast<std::size_t>(id)]; }
  engine::GameObject& Cell(int index) { return *inventory->inventory->GetChild(static_cast<std::size_t>(index)); }
  std::string CountText(int index) {
    return Cell(index).GetChild(0)->GetChild(0)->GetChild(0)->GetComponent<engine::Text>()->text;
  }
  std::string MessageText() { return gm->message->GetChild(0)->GetChild(0)->GetComponent<engine::Text>()->text; }
};

// Stored keys of a save past the first run, with the given stock list.
inline std::string StockList(std::initializer_list<std::pair<int, int>> counts) {
  return PlayedSave::StockList(counts);
}

// A played save (see PlayedSave) whose stock is `stock`.
inline std::function<void(engine::PreferencesStore&)> PlayedSeed(const std::string& stock) {
  // Captures the list by value because the seed runs later, when the caller's string may be gone.
  // The item key is set after WriteTo so that it wins over whatever PlayedSave stores.
  return [stock](engine::PreferencesStore& p) {
    PlayedSave{}.WriteTo(p);
    p.SetString("item", stock);
  };
}
