/*
 * Returns the scene's "townMap" object, or makes one that fills its parent and puts it behind its
 * siblings by attaching each of them again after it.
 */
#include "scene/TownMapScene.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/Widgets.h"

using engine::GameObject;

GameObject& FindOrCreateTownMap(engine::Engine& engine) {
  engine::Scene& scene = engine.scene();
  if (GameObject* t = scene.Find("townMap")) return *t;
  GameObject* main = scene.Find("main");
  GameObject& town = scene.CreateObject("townMap", main);
  auto& rt = town.AddComponent<engine::RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  if (main) {
    // Behind the bar and the buttons of the main screen.
    std::vector<GameObject*> rest;
    // Collected first, as SetParent reorders the list walked here.
    for (auto& child : main->children())
      if (child.get() != &town) rest.push_back(child.get());
    for (GameObject* o : rest) o->SetParent(main);
  }
  return town;
}
