/*
 * Waits for a request for the boards screen, then builds three texts from the game services'
 * scores and shows the panel. Board ids, titles and text widgets are matched by position, so their
 * order must agree.
 */
#include "town/LeaderboardPanel.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "engine/Wires.h"

LeaderboardPanel::LeaderboardPanel() {
  Bind("Close", &LeaderboardPanel::Close);
}

std::string LeaderboardPanel::BoardText(const std::string& title, const std::string& boardId,
                                        const engine::GameObject& central) {
  std::string text = title;
  const auto scores = central.scene().engine().gameServices().Scores(boardId);
  const std::size_t shown = std::min<std::size_t>(scores.size(), 10);
  for (std::size_t i = 0; i < shown; ++i) text += fmt::format("\n{}. {}  {}", i + 1, scores[i].player, scores[i].score);
  if (scores.empty()) text += "\nNo scores yet";
  return text;
}

void LeaderboardPanel::Wires(engine::WireCheck& check) const {
  check("gm", gm)("panel", panel)("boardTexts[0]", boardTexts[0])("boardTexts[1]", boardTexts[1])("boardTexts[2]",
                                                                                                  boardTexts[2]);
}

void LeaderboardPanel::Update() {
  engine::GameServices& services = engine().gameServices();
  if (!services.boardsRequested()) return;
  // The request is cleared so that it is served once; left set, it would reopen the panel on the
  // frame after Close.
  services.ClearBoardsRequest();
  const std::string* ids[3] = {&gm->leaderBoardId1, &gm->leaderBoardId2, &gm->leaderBoardId3};
  const char* titles[3] = {"Score", "Coins earned", "Units produced"};
  for (int i = 0; i < 3; ++i) boardTexts[i]->text = BoardText(titles[i], *ids[i], gameObject());
  panel->SetActive(true);
}

// The texts keep their contents until the next request rebuilds them.
void LeaderboardPanel::Close() {
  panel->SetActive(false);
}
