#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"
#include "frontend/Renderer.h"
#include "scene/Art.h"
#include "tests/frontend/FrontendTestUtil.h"
#include "tests/frontend/SoftCanvas.h"
#include "tests/support/BusyTown.h"

namespace {

// A small screen with one of each thing a picture is made of: a panel with a sprite, a
// label, a bar, a button, a filled gauge, a scroll view with an item, a cloned icon and a
// site's smoke; a nested leaf lies just outside the canvas.
struct Screen {
  Screen() {
    engine::SetCanvasSize({1280, 720});
    RegisterArt(e.resources);
    panel = &Box(e, "panel", nullptr, -200, 0, 600, 400);
    panel->AddComponent<engine::Image>().sprite = e.resources.LoadSprite("UI/panel");
    label = &Box(e, "label", panel, 0, 120, 500, 80).AddComponent<engine::Text>();
    label->text = "Factory Town";
    bar = &Box(e, "bar", panel, 0, 40, 300, 20).AddComponent<engine::Slider>();
    bar->SetValue(0.5f);
    button = &Box(e, "button", panel, 0, -100, 200, 80).AddComponent<engine::Button>();
    gauge = &Box(e, "gauge", panel, 0, -40, 200, 20).AddComponent<engine::Image>();
    gauge->fillAmount = 0.5f;
    auto& view = Box(e, "view", nullptr, 400, 0, 300, 300);
    scroll = &view.AddComponent<engine::ScrollView>();
    content = &Box(e, "content", &view, 0, 0, 300, 600);
    Box(e, "item", content, 0, 100, 280, 80).AddComponent<engine::Image>().color = {0.2f, 0.5f, 0.8f, 1};
    auto& icon = Box(e, "icon", nullptr, 0, 300, 64, 64);
    icon.AddComponent<engine::Image>().sprite = e.resources.LoadSprite("ItemIcons/3");
    clone = &e.scene().Instantiate(icon, nullptr);
    auto& site = Box(e, "site", nullptr, -500, -250, 128, 128);
    smoke = &e.scene().CreateObject("smoke", &site).AddComponent<engine::ParticleEmitter>();
    group = &Box(e, "group", nullptr, 0, 0, 200, 200);
    hidden = &Box(e, "hidden", group, 800, 0, 40, 40);
    hidden->AddComponent<engine::Image>();
    // A street's group of sites past the right edge, its drawing bounds out of sight.
    street = &Box(e, "street", nullptr, 900, -200, 0, 0);
    street->AddComponent<engine::DrawBounds>().bounds = {-150, -100, 150, 200};
    Box(e, "building", street, 0, 0, 128, 128).AddComponent<engine::Image>().color = {0.6f, 0.4f, 0.3f, 1};
    e.Boot();
  }
  std::uint64_t Stamp() {
    bool animated = false;
    return canvas.renderer->Stamp(e, animated);
  }

  engine::Engine e;
  SoftCanvas canvas{1280, 720};
  engine::GameObject *panel = nullptr, *content = nullptr, *clone = nullptr, *group = nullptr, *hidden = nullptr;
  engine::Text* label = nullptr;
  engine::Slider* bar = nullptr;
  engine::Button* button = nullptr;
  engine::Image* gauge = nullptr;
  engine::ScrollView* scroll = nullptr;
  engine::ParticleEmitter* smoke = nullptr;
  engine::GameObject* street = nullptr;
};

// One case of a table: what is done to the screen, named.
struct Change {
  const char* what;
  std::function<void(Screen&)> apply;
};

// Every change that shows on the screen changes the fingerprint the window compares.
TEST(SceneStampTest, EveryChangeThatShowsChangesTheStamp) {
  const Change cases[] = {
      {"text", [](Screen& t) { t.label->text = "Factory Town!"; }},
      {"text colour",
       [](Screen& t) {
         t.label->color = {1, 0, 0, 1};
       }},
      {"text size", [](Screen& t) { t.label->fontSize = 30; }},
      {"text hidden", [](Screen& t) { t.label->enabled = false; }},
      {"image colour",
       [](Screen& t) {
         t.panel->GetComponent<engine::Image>()->color = {1, 1, 1, 0.5f};
       }},
      {"sprite", [](Screen& t) { t.panel->GetComponent<engine::Image>()->sprite = nullptr; }},
      {"fill", [](Screen& t) { t.gauge->fillAmount = 0.75f; }},
      {"bar value", [](Screen& t) { t.bar->SetValue(0.25f); }},
      {"button pressed", [](Screen& t) { t.button->pressed = true; }},
      {"button disabled", [](Screen& t) { t.button->interactable = false; }},
      {"object hidden", [](Screen& t) { t.panel->SetActive(false); }},
      {"position", [](Screen& t) { t.panel->localPosition.Edit([](engine::Vec3& p) { p.x += 1; }); }},
      {"scale",
       [](Screen& t) {
         t.panel->localScale = {1.1f, 1.1f, 1};
       }},
      {"size",
       [](Screen& t) {
         t.panel->GetComponent<engine::RectTransform>()->SetSize({610, 400});
       }},
      {"anchor",
       [](Screen& t) {
         t.panel->GetComponent<engine::RectTransform>()->anchorMin = {0, 0.5f};
       }},
      {"scroll",
       [](Screen& t) {
         t.scroll->ScrollBy({0, 100});
       }},
      {"a clone's colour",
       [](Screen& t) {
         t.clone->GetComponent<engine::Image>()->color = {0, 1, 0, 1};
       }},
      {"smoke started", [](Screen& t) { t.smoke->Play(); }},
      {"smoke colour",
       [](Screen& t) {
         t.smoke->color = {1, 0, 0, 1};
       }},
      {"a parent's move brings a leaf into sight",
       [](Screen& t) { t.group->localPosition.Edit([](engine::Vec3& p) { p.x = -300; }); }},
      {"a parent's scale brings a leaf into sight",
       [](Screen& t) {
         t.group->localScale = {0.5f, 1, 1};
       }},
      {"a new object", [](Screen& t) { Box(t.e, "new", nullptr, 0, 0, 10, 10); }},
      {"a leaf moved from out of sight into it",
       [](Screen& t) {
         t.hidden->SetPosition({0, 0, 0});
       }},
      {"a group's drawing bounds grow into sight",
       [](Screen& t) {
         t.street->GetComponent<engine::DrawBounds>()->bounds.Edit([](engine::Rect& b) { b.xMin = -400; });
       }},
  };
  for (const Change& c : cases) {
    Screen t;  // a fresh screen for every change
    const std::uint64_t before = t.Stamp();
    EXPECT_EQ(t.Stamp(), before) << c.what << ": the same screen, the same stamp";
    bool animated = false;
    EXPECT_EQ(t.canvas.renderer->KeptStamp(t.e, animated), before) << c.what;
    const std::uint64_t changes = engine::PictureChanges::Count();
    c.apply(t);
    EXPECT_NE(t.Stamp(), before) << c.what;
    // The window's stamp, which walks the scene only after a counted change, sees it too.
    EXPECT_NE(engine::PictureChanges::Count(), changes) << c.what << ": the change is counted";
    EXPECT_NE(t.canvas.renderer->KeptStamp(t.e, animated), before) << c.what;
  }
}

// What the game writes again and again with the value it already has (a label every frame,
// a site's look every pass) counts no change, so the window does not walk the scene for it;
// nor does a leaf's move from out of sight to out of sight (the title's rising balloon).
TEST(SceneStampTest, WritingWhatShowsNoChangeCountsNone) {
  const Change cases[] = {
      {"text", [](Screen& t) { t.label->text = "Factory Town"; }},
      {"text in place", [](Screen& t) { t.label->text.assign("Factory Town"); }},
      {"text colour",
       [](Screen& t) {
         t.label->color = engine::Color{0, 0, 0, 1};
       }},
      {"bar value", [](Screen& t) { t.bar->SetValue(0.5f); }},
      {"fill", [](Screen& t) { t.gauge->fillAmount = 0.5f; }},
      {"shown", [](Screen& t) { t.panel->SetActive(true); }},
      {"position", [](Screen& t) { t.panel->localPosition = t.panel->localPosition.get(); }},
      {"a part of the position", [](Screen& t) { t.panel->localPosition.Edit([](engine::Vec3&) {}); }},
      {"size",
       [](Screen& t) {
         t.panel->GetComponent<engine::RectTransform>()->SetSize({600, 400});
       }},
      {"smoke stopped", [](Screen& t) { t.smoke->Stop(); }},
      {"a leaf moved on out of sight",
       [](Screen& t) {
         const engine::Vec3 p = t.hidden->position();
         t.hidden->SetPosition({p.x + 50, p.y + 1, 0});
       }},
  };
  for (const Change& c : cases) {
    Screen t;
    bool animated = false;
    const std::uint64_t before = t.canvas.renderer->KeptStamp(t.e, animated);
    const std::uint64_t changes = engine::PictureChanges::Count();
    c.apply(t);
    EXPECT_EQ(engine::PictureChanges::Count(), changes) << c.what;
    EXPECT_EQ(t.canvas.renderer->KeptStamp(t.e, animated), before) << c.what;
  }
}

// Over the whole game played frame by frame (the title, the town, a site's offer and panel,
// a job made and finished, the warehouse; then every site producing, its panel open and its
// units collected), a frame that finds the count of picture changes where the last one left
// it finds the scene's stamp the same: no change that shows escapes the count.
TEST(SceneStampTest, NoChangeThatShowsEscapesTheCountOverAPlayedGame) {
  struct Watch {
    SoftCanvas canvas{1280, 720};
    bool first = true;
    std::uint64_t changes = 0, stamp = 0;
    int frames = 0, unchanged = 0;
    void Check(engine::Engine& e, const std::string& step) {
      bool animated = false;
      const std::uint64_t now = engine::PictureChanges::Count(), stampNow = canvas.renderer->Stamp(e, animated);
      if (!first && now == changes) {
        ++unchanged;
        EXPECT_EQ(stampNow, stamp) << step << ": the picture changed, and no change was counted";
      }
      first = false;
      changes = now, stamp = stampNow;
      ++frames;
    }
  };
  // Each step, then its frames one at a time, each one checked.
  auto play = [](auto& game, Watch& watch, const std::vector<std::pair<std::string, int>>& steps) {
    for (const auto& [step, frames] : steps) {
      std::istringstream in(step);
      std::ostringstream out, err;
      ASSERT_EQ(game.session.RunScript(in, out, err), 0) << step << ": " << err.str();
      watch.Check(game.engine(), step);
      for (int f = 0; f < frames; ++f) {
        std::istringstream one("frames 1\n");
        ASSERT_EQ(game.session.RunScript(one, out, err), 0) << err.str();
        watch.Check(game.engine(), step + ", frame " + std::to_string(f + 1));
      }
    }
  };
  {
    ScriptedGame g;
    Watch watch;
    play(g, watch,
         {{"clock set 2026 3 1 10 0 0", 40},
          {"tap StartClick", 40},
          {"tap Factory1_1", 10},
          {"tap factory/0/7", 20},
          {"clock add 6", 20},
          {"seconds 0.5", 10},
          {"key back", 10},
          {"tap WarehouseOpen", 20},
          {"key back", 10}});
    EXPECT_GT(watch.unchanged, watch.frames / 4) << "frames with nothing changed are what is checked";
  }
  {
    engine::Log::SetQuiet(true);
    BusyTown town;
    ASSERT_TRUE(town.ready);
    Watch watch;
    play(town, watch,
         {{"frames 1", 30},
          {"tap Factory1_1", 20},
          {"clock add 3600", 20},
          {"tap factory/0/7", 10},
          {"key back", 10},
          {"clock add 86400", 30}});
    engine::Log::SetQuiet(false);
    EXPECT_GT(watch.unchanged, 0);
  }
}

// A leaf wholly outside the canvas shows nothing wherever it moves there; the smoke's
// motion is told apart from a change.
TEST(SceneStampTest, WhatDoesNotShowKeepsTheStamp) {
  Screen t;
  const std::uint64_t before = t.Stamp();
  t.hidden->localPosition.Edit([](engine::Vec3& p) { p.x += 50; });
  EXPECT_EQ(t.Stamp(), before) << "a leaf moving out of sight";
  bool animated = true;
  t.canvas.renderer->Stamp(t.e, animated);
  EXPECT_FALSE(animated);
  t.smoke->Play();
  t.canvas.renderer->Stamp(t.e, animated);
  EXPECT_TRUE(animated) << "smoke moves by itself";
}

}  // namespace
