#pragma once

#include <map>
#include <string>

#include "engine/GameServices.h"

namespace engine {

// Leaderboards in memory: the engine's stand-in and the tests' backend. Behaves like
// LocalGameServices: sign-in needs Activate, a report needs a sign-in, the best score of
// each player counts.
class MemoryGameServices : public GameServices {
 public:
  void Activate() override { active_ = true; }
  void SignIn(const std::function<void(bool success)>& done) override;
  bool IsSignedIn() const override { return signedIn_; }
  void ReportScore(std::int64_t score, const std::string& boardId, std::function<void(bool success)> done) override;
  std::vector<BoardScore> Scores(const std::string& boardId) const override;

  const std::string& player() const { return player_; }

 private:
  struct Entry {
    std::int64_t score = 0;
    std::int64_t order = 0;  // earlier best scores rank first among equals
  };
  bool active_ = false;
  bool signedIn_ = false;
  std::string player_;
  std::int64_t reports_ = 0;
  std::map<std::string, std::map<std::string, Entry>> boards_;
};

}  // namespace engine
