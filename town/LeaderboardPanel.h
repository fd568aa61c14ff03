#pragma once

#include <string>

#include "engine/Component.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class GameManager;

// Shows the three leaderboards in a panel of the game when the game-services layer has
// been asked for its boards screen.
class LeaderboardPanel : public engine::ComponentOf<LeaderboardPanel> {
 public:
  static constexpr const char* kType = "LeaderboardPanel";

  LeaderboardPanel();

  // The game manager names the three boards.
  const GameManager* gm = nullptr;
  engine::GameObject* panel = nullptr;
  // One text per board: score, coins earned, units produced.
  engine::Text* boardTexts[3] = {nullptr, nullptr, nullptr};

  void Wires(engine::WireCheck& check) const override;
  void Update() override;
  void Close();

  // The text of one board: its title, then up to ten lines "rank. player  score".
  static std::string BoardText(const std::string& title, const std::string& boardId, const engine::GameObject& central);
};
