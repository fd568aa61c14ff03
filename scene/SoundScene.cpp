/*
 * Sets up the game's sound objects and the settings panel's two mute rows, and connects them by
 * pointers. The music and effect managers get the database, their clips or sources, and the on and
 * off buttons of their row, while the game manager gets a pointer to each of them. The central
 * object's Database and GameManager and the "setting" panel are looked up, not created, so they
 * have to exist before this runs.
 */
#include "scene/SoundScene.h"

#include <fmt/format.h>

#include <string>

#include "core/Database.h"
#include "core/GameManager.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "scene/UiParts.h"
#include "services/BGMSoundManager.h"
#include "services/MuteSwitch.h"
#include "services/SFXSoundManager.h"

namespace {

using engine::GameObject;

// The settings panel's captions, in the ink of the factory panels.
const engine::Color kInk{0.15f, 0.15f, 0.2f, 1};
const engine::Color kWhite = UiParts::kWhite;
using Tone = UiParts::Tone;

}  // namespace

// Existing manager objects are reused, but components and child objects are added without checking
// for earlier ones, so call this once per scene.
void BuildSoundScene(engine::Engine& engine, GameObject& central) {
  engine::Scene& scene = engine.scene();
  UiParts p(engine);
  Database* db = central.GetComponent<Database>();
  GameObject* bgmObj = scene.Find("BgmManager");
  if (!bgmObj) bgmObj = &scene.CreateObject("BgmManager");
  GameObject* sfxObj = scene.Find("SfxManager");
  if (!sfxObj) sfxObj = &scene.CreateObject("SfxManager");

  auto& bgm = bgmObj->AddComponent<BGMSoundManager>();
  bgm.db = db;
  GameManager* gm = central.GetComponent<GameManager>();
  if (gm) gm->titleMusic = &bgm;
  // Each piece of music has its own looping source on a child of the music object.
  auto source = [&](const std::string& name, const std::string& clip) {
    GameObject& o = scene.CreateObject(name, bgmObj);
    auto& s = o.AddComponent<engine::AudioSource>();
    s.clip = engine.resources.LoadClip(clip);
    s.loop = true;
    return &s;
  };
  // Named apart from the panels ("title", "factory") that paths find by name.
  bgm.title = source("TitleMusic", "Music/title");
  // The addresses of the fields let the loop fill them by number; track 1 goes to `factory`, the
  // field without a digit.
  engine::AudioSource** tracks[9] = {&bgm.factory,  &bgm.factory2, &bgm.factory3, &bgm.factory4, &bgm.factory5,
                                     &bgm.factory6, &bgm.factory7, &bgm.factory8, &bgm.factory9};
  for (int t = 1; t <= 9; ++t)
    *tracks[t - 1] = source(fmt::format("FactoryMusic{}", t), fmt::format("Music/factory{}", t));

  // One source on the manager's own object, not looping since effects play once; the clips are
  // kept in the manager's fields instead.
  auto& sfxSource = sfxObj->AddComponent<engine::AudioSource>();
  sfxSource.loop = false;
  auto& sfx = sfxObj->AddComponent<SFXSoundManager>();
  sfx.db = db;
  if (gm) gm->effects = &sfx;
  const engine::Resources& res = engine.resources;
  sfx.make = res.LoadClip("Sfx/make");
  sfx.collect = res.LoadClip("Sfx/collect");
  sfx.click = res.LoadClip("Sfx/click");
  sfx.lightclick = res.LoadClip("Sfx/lightclick");
  sfx.coin = res.LoadClip("Sfx/coin");
  sfx.build = res.LoadClip("Sfx/build");

  // The switches: the "on" indicator is the button that mutes, the "off" one unmutes.
  GameObject* setting = scene.Find("setting");
  // The rows go into the panel's first child, or the panel itself if it has none; without a panel
  // they land on the canvas.
  GameObject* box = setting && setting->childCount() > 0 ? setting->GetChild(0) : setting;
  if (!box) box = &p.Canvas();
  struct Row {
    const char* name;
    const char* label;
    float y;
    const char* suffix;
    const char* on;
    const char* off;
  };
  for (const Row& r : {Row{"BGMMute", "Music", 60, "", "UI/musicOn", "UI/musicOff"},
                       Row{"SFXMute", "Sound", -40, "_2", "UI/soundOn", "UI/soundOff"}}) {
    GameObject& rowObj = p.Node(r.name, box, {0, r.y}, {440, 80});
    auto* mute = &rowObj.AddComponent<MuteSwitch>();
    mute->db = db;
    // The empty suffix marks the music row, here and where the buttons are handed over below.
    mute->flag = r.suffix[0] == 0 ? &Database::bmute : &Database::smute;
    p.Label("Label", &rowObj, {-110, 0}, {200, 60}, r.label, 30, kInk);
    // Each switch is a tone button with its round symbol on the left and the caption beside it.
    auto toggle = [&](const std::string& name, const char* caption, Tone tone, const char* icon) -> GameObject& {
      GameObject& b = p.ButtonObj(name, &rowObj, {110, 0}, {150, 64}, caption, nullptr, {}, tone);
      // Relies on the caption being the button's first child. Moving it 22 right makes room for
      // the icon, which covers x = -65..-21 of a button reaching from -75 to 75.
      b.GetChild(0)->GetComponent<engine::RectTransform>()->SetAnchoredPosition({22, 0});
      // Without the sprite the switch still works, with its caption alone.
      if (res.LoadSprite(icon)) p.Box("Icon", &b, {-43, 0}, {44, 44}, kWhite, icon);
      return b;
    };
    GameObject& on = toggle(std::string("soundOn") + r.suffix, "On", Tone::Green, r.on);
    on.GetComponent<engine::Button>()->AddListener(*mute, "ClickOff");
    GameObject& off = toggle(std::string("soundOff") + r.suffix, "Off", Tone::Red, r.off);
    off.GetComponent<engine::Button>()->AddListener(*mute, "ClickOn");
    // Both buttons share one position, so just one may be active at a time; the row starts out
    // showing "On".
    off.SetActive(false);
    if (r.suffix[0] == 0) {
      bgm.soundOn = &on;
      bgm.soundOff = &off;
    } else {
      sfx.soundOn = &on;
      sfx.soundOff = &off;
    }
  }
}
