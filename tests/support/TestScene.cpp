/*
 * Builds a small widget scene around one Counter, which records input each frame and copies its
 * count to the label and the preferences, so a test can check a press from either side.
 */
#include "tests/support/TestScene.h"

#include <string>

void Counter::Update() {
  if (engine().input.backKeyDown) ++backs;
  // Counts frames with a touch, not touches: two fingers in one frame add 1.
  if (engine().input.touchCount() > 0) ++touchFrames;
  if (label) label->text = "<size=30>" + std::to_string(count) + "</size>";
  engine().prefs().SetInt("count", count);
}

Counter& BuildTestScene(engine::Engine& engine) {
  using namespace engine;
  Scene& scene = engine.scene();
  GameObject& central = scene.CreateObject("GameManager");
  Counter& counter = central.AddComponent<Counter>();

  GameObject& panel = scene.CreateObject("panel");
  panel.AddComponent<RectTransform>().SetSize({400, 300});
  panel.AddComponent<Image>();
  GameObject& press = scene.CreateObject("Press", &panel);
  press.AddComponent<RectTransform>().SetSize({100, 40});
  // The name is looked up among the methods Counter binds in its constructor, so the two must
  // match.
  press.AddComponent<Button>().AddListener(counter, "Press");
  GameObject& label = scene.CreateObject("label", &panel);
  counter.label = &label.AddComponent<Text>();
  GameObject& bar = scene.CreateObject("bar", &panel);
  bar.AddComponent<Slider>().SetMax(10);
  scene.CreateObject("smoke", &panel).AddComponent<ParticleEmitter>();
  GameObject& hidden = scene.CreateObject("hidden", &panel);
  hidden.AddComponent<Button>();
  // Switched off before Boot, so the scene starts with it inactive.
  hidden.SetActive(false);
  engine.Boot();
  return counter;
}
