#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"
#include "tests/layout/LayoutCheck.h"
#include "tests/support/GameRun.h"
#include "tests/support/PlayedSave.h"
#include "tests/support/TempDir.h"

namespace {

using engine::GameObject;

// The window sizes a player meets most: the first window, the smallest, fullscreen.
struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{1280, 720}, {960, 540}, {1920, 1080}};

bool Within(const GameObject* o, const GameObject& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

// One game, brought to a screen by driver commands, checked at every size.
class LayoutCheckTest : public ::testing::Test {
 protected:
  void Start(bool played, const std::string& script) {
    save = std::make_unique<engine::MemoryPreferences>();
    if (played) {
      PlayedSave{}.WriteTo(*save);
      save->SetString("item", PlayedSave::StockOfEvery(45));
    }
    run = std::make_unique<GameRun>(save.get());
    Play(script);
  }
  void Play(const std::string& script) {
    std::vector<nlohmann::json> lines;
    ASSERT_EQ(run->ScriptStatus(script, lines), 0) << run->err.str();
  }
  GameObject& Find(const char* path) {
    GameObject* o = run->engine().scene().FindPath(path);
    if (!o) ADD_FAILURE() << path << " is missing";
    return *o;
  }
  // Every fault of the screen, one line each, named by the screen and the sizes it shows
  // at (the rectangles are those of the first of them).
  std::vector<std::string> Faults(const std::string& screen) { return Faults(screen, run->engine().scene()); }
  std::vector<std::string> Faults(const std::string& screen, const engine::Scene& scene) {
    std::vector<std::string> keys, out;
    for (const Size& s : kSizes) {
      LayoutCheck check(s.w, s.h);
      check.SetMoving(moving);
      if (!check.ready()) {
        ADD_FAILURE() << "no font to measure with";
        return out;
      }
      const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
      for (const LayoutCheck::Fault& f : check.Check(scene)) {
        const std::string key = f.what + f.a.path + f.b.path;
        const auto at = std::find(keys.begin(), keys.end(), key) - keys.begin();
        if (at < static_cast<std::ptrdiff_t>(keys.size())) {
          out[static_cast<std::size_t>(at)].insert(out[static_cast<std::size_t>(at)].find(':'), ", " + size);
          continue;
        }
        keys.push_back(key);
        out.push_back(screen + " at " + size + ": " + LayoutCheck::Describe(f));
      }
    }
    return out;
  }
  void ExpectClean(const std::string& screen) {
    for (const std::string& f : Faults(screen)) ADD_FAILURE() << f;
  }

  const GameObject* moving = nullptr;
  std::unique_ptr<engine::MemoryPreferences> save;
  std::unique_ptr<GameRun> run;
};

// On a played save the calendar opens itself at the start; the player closes it.
constexpr const char* kOpen =
    "clock set 2026 3 1 10 0 0\nframes 30\ntap StartClick\nframes 2\ncall DailyAward.Closes\nframes 1\n";

// A screen of a played game: what the player does to reach it, and the panels shown that
// no driver command opens by itself (a message the game shows on its own occasions).
struct Screen {
  const char* name;
  const char* script;
  std::vector<const char*> shown;
};

std::string Repeat(const char* line, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += line;
  return s;
}

const std::vector<Screen>& Screens() {
  static const std::vector<Screen> screens = {
      {"title", "clock set 2026 3 1 10 0 0\nframes 30\n", {}},
      {"town", "", {}},
      {"town zoomed out", "", {}},
      {"town zoomed in", "", {}},
      {"production panel", "tap Factory1_1\nframes 2\ntap factory/0/7\nframes 2\n", {}},
      {"build offer", "tap Factory1_2\nframes 2\n", {"unlock"}},
      {"warehouse", "tap WarehouseOpen\nframes 2\n", {}},
      {"sell dialog", "tap WarehouseOpen\nframes 2\ntap Slot1.1\nframes 2\n", {}},
      {"settings", "tap SettingClick\nframes 2\n", {}},
      {"laboratory", "tap Open_3\nframes 2\n", {}},
      {"town expansion", "tap onClick\nframes 2\n", {}},
      {"orders", "tap Open\nframes 2\n", {}},
      {"calendar", "tap Open_2\nframes 2\n", {}},
      {"recipes", "tap CombinationOpen\nframes 2\n", {}},
      {"shop coins", "call GameManager.CashShopOpen\nframes 2\ncall GameManager.CoinOpen\nframes 2\n", {}},
      {"shop items", "call GameManager.CashShopOpen\nframes 2\ncall GameManager.ItemOpen\nframes 2\n", {}},
      {"leaderboard", "tap RankButtonClick\nframes 2\n", {}},
      {"warehouse expansion", "call GameManager.ExpendShop\nframes 2\n", {}},
      {"expansion for coins",
       "call GameManager.ExpendShop\nframes 2\ncall GameManager.ExpandMoneyReal\nframes 2\n",
       {}},
      {"expansion for cash", "call GameManager.ExpendShop\nframes 2\ncall GameManager.ExpandCashReal\nframes 2\n", {}},
      {"quit question", "key back\nframes 2\n", {}},
      {"closing message", "", {"endMessage"}},
      {"review prompt", "", {"reviewMessage"}},
      {"warehouse full", "", {"fullMessage"}},
      {"not enough items", "", {"itemNotEnough"}},
      {"not enough to build", "", {"notEnough"}},
      {"buy question", "", {"buyMessage"}},
      {"change question", "", {"changeMessage"}},
      {"message", "", {"message"}},
      {"update popup", "", {"updatePopup"}},
      {"network lost", "net off\nframes 3\n", {"networkPanel1"}},
      {"network retry", "net off\nframes 3\n", {"networkPanel2"}},
  };
  return screens;
}

// Every screen of a played game at every size: parts apart, texts inside their boxes.
TEST_F(LayoutCheckTest, EveryScreenOfAPlayedGame) {
  for (const Screen& screen : Screens()) {
    SCOPED_TRACE(screen.name);
    const std::string name = screen.name;
    std::string script = name == "title" ? screen.script : std::string(kOpen) + screen.script;
    if (name == "town zoomed out") script += Repeat("call Touchs.ZoomOut\n", 40) + "frames 1\n";
    if (name == "town zoomed in") script += Repeat("call Touchs.ZoomIn\n", 130) + "frames 1\n";
    Start(true, script);
    // Zoomed in, the map runs under the fixed buttons and past the screen's edges, as a
    // map does; its own parts must still stand clear of each other.
    moving = name == "town zoomed in" ? &Find("content") : nullptr;
    for (const char* panel : screen.shown) Find(panel).SetActive(true);
    ExpectClean(screen.name);
  }
}

// The first run's guide, step by step as the player follows it: each screen clean, and
// each step's arrow pointing into the part its words name.
TEST_F(LayoutCheckTest, EveryGuideStepAndItsArrow) {
  struct Step {
    const char* reach;   // the commands that bring the step's guide up
    const char* target;  // what its words name
  };
  const Step steps[] = {
      {"clock set 2026 3 1 9 0 0\nframes 3\ntap StartClick\nframes 1\n", "Factory1_1"},
      {"tap Factory1_1\nframes 1\n", "factory/0/7"},
      {"tap factory/0/7\nframes 1\n", "factory/0/4"},
      {"seconds 6\nframes 3\n", "Line1F"},
      {"tap Line1F\nframes 8\n", "factory/0/1"},
      {"tap factory/0/1\nframes 1\n", "WarehouseOpen"},
      {"tap WarehouseOpen\nframes 1\n", "Slot1.1"},
      {"tap Slot1.1\nframes 1\n", "sell/0"},
      {"tap Selling\nframes 1\n", "warehouse/0/Closes"},
      {"tap warehouse/Box/Closes\nframes 1\n", "Factory1_2"},
      {"tap Factory1_2\nframes 1\n", "unlock/0/Close_2"},
      {"tap unlock/Box/Close_2\nframes 1\n", nullptr},
  };
  Start(false, "");
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const std::string screen = "guide step " + std::to_string(i + 1);
    SCOPED_TRACE(screen);
    Play(steps[i].reach);
    GameObject& guide = Find(("tutorial" + std::to_string(i + 1)).c_str());
    ASSERT_TRUE(guide.activeSelf()) << screen << " does not show";
    ExpectClean(screen);
    const GameObject* arrow = guide.FindChild("Arrow");
    if (!steps[i].target || !arrow) continue;
    const GameObject& target = Find(steps[i].target);
    for (const Size& s : kSizes) {
      LayoutCheck check(s.w, s.h);
      // The arrow's point lies in what the step names, or the first thing it meets on
      // its way is that (or a part of it).
      const SDL_FRect t = check.PixelRectOf(target);
      const LayoutCheck::Aim aim = check.AimOf(*arrow);
      const bool touches = aim.x >= t.x && aim.x <= t.x + t.w && aim.y >= t.y && aim.y <= t.y + t.h;
      const GameObject* met = check.PointedAt(run->engine().scene(), *arrow);
      EXPECT_TRUE(touches || (met && Within(met, target)))
          << screen << " at " << s.w << "x" << s.h << ": the arrow " << LayoutCheck::PathOf(*arrow) << " "
          << LayoutCheck::Describe(check.InkRect(*arrow)) << " points at "
          << (met ? LayoutCheck::PathOf(*met) + " " + LayoutCheck::Describe(check.PixelRectOf(*met)) : "nothing")
          << ", not at " << steps[i].target << " " << LayoutCheck::Describe(check.PixelRectOf(target));
    }
  }
}

// Each warehouse cell shows its count inside itself, clear of the next row.
TEST_F(LayoutCheckTest, WarehouseCountsLieInsideTheirCells) {
  Start(true, std::string(kOpen) + "tap WarehouseOpen\nframes 2\n");
  int cells = 0;
  for (const auto& cell : Find("InventoryGrid").children()) {
    GameObject* count = cell->FindChild("Icon") ? cell->FindChild("Icon")->FindChild("CountHolder") : nullptr;
    count = count ? count->FindChild("Count") : nullptr;
    if (!cell->activeSelf() || !count) continue;
    const auto* text = count->GetComponent<engine::Text>();
    if (!text || text->text->empty() || !cell->GetChild(0)->activeSelf()) continue;
    ++cells;
    for (const Size& s : kSizes) {
      LayoutCheck check(s.w, s.h);
      const SDL_FRect ink = check.InkRect(*count), box = check.PixelRectOf(*cell);
      // Half a pixel is the renderer's rounding.
      constexpr float kSlack = 0.5f;
      EXPECT_TRUE(ink.x >= box.x - kSlack && ink.y >= box.y - kSlack && ink.x + ink.w <= box.x + box.w + kSlack &&
                  ink.y + ink.h <= box.y + box.h + kSlack)
          << "warehouse at " << s.w << "x" << s.h << ": " << LayoutCheck::PathOf(*count) << " "
          << LayoutCheck::Describe(ink) << " lies outside its cell " << LayoutCheck::PathOf(*cell) << " "
          << LayoutCheck::Describe(box);
    }
  }
  EXPECT_GT(cells, 20) << "the stock shows in the cells";
}

// Along the whole street of a town with every site built, each product's sign and the
// name on it stand clear of the road and of the product's own buildings, and each
// building's name fits on its front.
TEST_F(LayoutCheckTest, StreetNamesStandClearOfTheRoadAndTheirBuildings) {
  // Every site built: the buildings stand at their built heights.
  save = std::make_unique<engine::MemoryPreferences>();
  PlayedSave{}.WriteTo(*save);
  std::string locks = "1";
  for (int slot = 1; slot <= 188; ++slot) locks += ",1";
  save->SetString("locks", locks);
  run = std::make_unique<GameRun>(save.get());
  Play(kOpen);
  std::vector<const GameObject*> road;
  auto collect = [&](auto&& self, const GameObject& o) -> void {
    if (o.name == "Lot" && o.GetComponent<engine::Image>()) road.push_back(&o);
    for (const auto& c : o.children()) self(self, *c);
  };
  collect(collect, Find("TownMap/Street"));
  ASSERT_GT(road.size(), 100u) << "the road's tiles";
  GameObject& street = Find("FactorySites");
  for (const Size& s : kSizes) {
    LayoutCheck check(s.w, s.h);
    const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    auto expectApart = [&](const GameObject& label, const SDL_FRect& r, const GameObject& other, const char* what) {
      const SDL_FRect o = check.PixelRectOf(other);
      const float w = std::min(r.x + r.w, o.x + o.w) - std::max(r.x, o.x);
      const float h = std::min(r.y + r.h, o.y + o.h) - std::max(r.y, o.y);
      EXPECT_FALSE(w > 0.5f && h > 0.5f) << "street at " << size << ": " << LayoutCheck::PathOf(label) << " "
                                         << LayoutCheck::Describe(r) << " overlaps " << what << " "
                                         << LayoutCheck::PathOf(other) << " " << LayoutCheck::Describe(o);
    };
    int names = 0;
    for (const auto& group : street.children()) {
      GameObject* sign = group->FindChild("Sign");
      GameObject* name = sign ? sign->FindChild("SignText") : nullptr;
      if (!name) continue;
      ++names;
      std::vector<const GameObject*> buildings;
      for (const auto& part : group->children())
        if (part.get() != sign && part->activeSelf()) buildings.push_back(part.get());
      for (const GameObject* label : {sign, name}) {
        const SDL_FRect r = label == name ? check.InkRect(*name) : check.PixelRectOf(*sign);
        for (const GameObject* tile : road) expectApart(*label, r, *tile, "the road");
        for (const GameObject* b : buildings) expectApart(*label, r, *b, "its building");
      }
    }
    EXPECT_EQ(names, 39) << "a sign for every product and the town centre";
    // The name on a building's front stays on its plate and on the building, and the plate
    // within the building's sides, clear of the road beside it and of the next building.
    int fronts = 0;
    for (const auto& group : street.children())
      for (const auto& building : group->children()) {
        const GameObject* front = building->FindChild("Sign");
        if (!front || !front->activeInHierarchy() || !front->GetComponent<engine::Text>()) continue;
        ++fronts;
        const SDL_FRect ink = check.InkRect(*front);
        const SDL_FRect plate = check.PixelRectOf(*front), b = check.PixelRectOf(*building);
        EXPECT_TRUE(plate.x >= b.x - 0.5f && plate.x + plate.w <= b.x + b.w + 0.5f)
            << "street at " << size << ": the plate of " << LayoutCheck::PathOf(*front) << " "
            << LayoutCheck::Describe(plate) << " runs past the sides of its building " << LayoutCheck::Describe(b);
        for (const GameObject* on : {front, static_cast<const GameObject*>(building.get())}) {
          const SDL_FRect r = check.PixelRectOf(*on);
          EXPECT_TRUE(ink.x >= r.x - 0.5f && ink.y >= r.y - 0.5f && ink.x + ink.w <= r.x + r.w + 0.5f &&
                      ink.y + ink.h <= r.y + r.h + 0.5f)
              << "street at " << size << ": " << LayoutCheck::PathOf(*front) << " \""
              << front->GetComponent<engine::Text>()->text << "\" " << LayoutCheck::Describe(ink) << " runs past "
              << (on == front ? "its plate " : "its building ") << LayoutCheck::Describe(r);
        }
      }
    EXPECT_GT(fronts, 90) << "every built site shows its name";
  }
}

// A second game on a save that another holds says so, naming the save by its whole path:
// on a save in the usual data folder of a long user name, the words stay in the dialog.
TEST_F(LayoutCheckTest, TheSaveInUseMessageFitsItsDialog) {
  engine::Log::SetQuiet(true);
  TempDir dir;
  const std::filesystem::path folder =
      std::filesystem::path(dir.path()) / "home" / "a.player.with.a.long.name" / ".local" / "share" / "factory-town";
  std::filesystem::create_directories(folder);
  GameSession::Config config;
  config.headless = true;
  config.saveFile = (folder / "save.db").string();
  GameSession first(config);
  GameSession second(config);
  engine::Log::SetQuiet(false);
  ASSERT_TRUE(second.saveInUse());
  const engine::Scene& scene = second.engine().scene();
  GameObject* box = scene.FindPath("message/0");
  ASSERT_TRUE(box && box->activeInHierarchy()) << "the message shows";
  GameObject* words = box->GetChild(0);
  ASSERT_NE(words->GetComponent<engine::Text>()->text->find(config.saveFile), std::string::npos);
  for (const std::string& f : Faults("save in use", scene)) ADD_FAILURE() << f;
  for (const Size& s : kSizes) {
    LayoutCheck check(s.w, s.h);
    const SDL_FRect ink = check.InkRect(*words), dialog = check.PixelRectOf(*box);
    EXPECT_TRUE(ink.x >= dialog.x && ink.y >= dialog.y && ink.x + ink.w <= dialog.x + dialog.w &&
                ink.y + ink.h <= dialog.y + dialog.h)
        << "save in use at " << s.w << "x" << s.h << ": " << LayoutCheck::PathOf(*words) << " "
        << LayoutCheck::Describe(ink) << " runs past its dialog " << LayoutCheck::Describe(dialog);
  }
}

}  // namespace
