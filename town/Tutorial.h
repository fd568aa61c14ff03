#pragma once

#include <array>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class GameObject;
}
class Database;
class GameManager;

// The first run's guide: twelve panels shown one after another, each until the player
// has done what it asks; the last step ends the first run with a starting bonus.
class Tutorial : public engine::ComponentOf<Tutorial> {
 public:
  static constexpr const char* kType = "Tutorial";
  static constexpr int kSteps = 12;

  Tutorial();

  Database* db = nullptr;
  GameManager* gm = nullptr;
  // tutorial1 .. tutorial12 at indices 0 .. 11.
  std::array<engine::GameObject*, kSteps> tutorials{};
  // `factory` and `unlock` (the production panel and the build offer) are found by path at
  // the start when the builder left them unset: the sites are built after the town, and a
  // scene without sites has neither, so the steps about them wait.
  engine::GameObject* factory = nullptr;
  engine::GameObject* warehouse = nullptr;
  engine::GameObject* sell = nullptr;
  engine::GameObject* unlock = nullptr;

  void Wires(engine::WireCheck& check) const override;
  // A guide's arrow: it stands beside the part its step is about, on `side`, and points at
  // it; its child "Tip" is the point, kept inside that part wherever the part goes.
  struct Pointer {
    enum class Side { Left, Right, Above, Below };
    engine::GameObject* arrow = nullptr;
    std::string targetPath;  // found at start (the site panels come after the guides)
    Side side = Side::Left;
    engine::ObjectHandle target;
  };
  // The arrows of the guide panels, by step; a guide without one has no `arrow`.
  std::array<Pointer, kSteps> pointers{};

  void Start() override;
  void Update() override;

  void TutorialFinal();
  // Advances the step by at most one.
  void Click();
  // Shows the step's guide panel, or runs the closing step at step 12.
  void Tutorials();

  // The texts of the guide panels, in step order.
  static const std::array<const char*, kSteps> kGuideTexts;

 private:
  void Closing();
  // Puts the arrow of guide panel `index` beside its part, the tip inside it.
  void Point(std::size_t index);
};
