#pragma once

#include <array>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
struct Sprite;
}  // namespace engine
class Database;

// The six town buildings, drawn every frame from the town level `Database.build`, and
// the laboratory panel's two buttons.
class MainBuild : public engine::ComponentOf<MainBuild> {
 public:
  static constexpr const char* kType = "MainBuild";
  static constexpr int kLevels = 26;
  // The local y of an empty lot.
  static constexpr float kEmptyLotY = 717.7f;

  MainBuild();

  engine::GameObject* build1 = nullptr;
  engine::GameObject* build2 = nullptr;
  engine::GameObject* build3 = nullptr;
  engine::GameObject* build4 = nullptr;
  engine::GameObject* build5 = nullptr;
  engine::GameObject* build6 = nullptr;
  engine::GameObject* laboratory = nullptr;
  // The empty lot's size, set by the scene; a placed building keeps the size the scene
  // gave it. Zero keeps the building's size for both.
  engine::Vec2 lotSize{};
  Database* db = nullptr;

  void Wires(engine::WireCheck& check) const override;
  void Start() override;
  void Update() override;

  void Open();
  void Close();

  // What one town level adds: a placement (child < 0) or one shown child of a building
  // (1 to 6).
  struct Step {
    int building;
    int child;
  };
  static const std::array<Step, kLevels> kSteps;

 private:
  void Paint();
  engine::GameObject* Building(int n) const;

  const engine::Sprite* noneBuild = nullptr;
  const engine::Sprite* buildImg1 = nullptr;
  const engine::Sprite* buildImg2 = nullptr;
  float tall = 0;
  engine::Vec2 builtSize{};
};
