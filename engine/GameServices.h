#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct BoardScore {
  std::string player;
  std::int64_t score = 0;
};

// Leaderboards: activate once, sign the local user in, report scores, show the boards.
class GameServices {
 public:
  virtual ~GameServices() = default;
  virtual void Activate() = 0;
  // `done` is called with the answer, at once or later; a service that answers later keeps
  // a copy of it (the game's poll hands it the same one every time).
  virtual void SignIn(const std::function<void(bool success)>& done) = 0;
  virtual bool IsSignedIn() const = 0;
  virtual void ReportScore(std::int64_t score, const std::string& boardId, std::function<void(bool success)> done) = 0;
  // Asks for the boards screen; the game shows it in a panel of its own.
  void ShowBoards() { boardsRequested_ = true; }
  bool boardsRequested() const { return boardsRequested_; }
  void ClearBoardsRequest() { boardsRequested_ = false; }
  // Best scores of a board, highest first.
  virtual std::vector<BoardScore> Scores(const std::string& boardId) const = 0;

 private:
  bool boardsRequested_ = false;
};

}  // namespace engine
