#pragma once

#include <string>

#include "engine/GameServices.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Leaderboards kept in the save file, on a connection of their own. Schema:
//   boards(board TEXT, player TEXT, score INTEGER, at INTEGER, PRIMARY KEY(board, player))
// `at` is the Unix time of the player's best score; only a higher score replaces it.
// Open the preferences store first: it checks the file and moves a damaged one aside.
class LocalGameServices : public GameServices {
 public:
  explicit LocalGameServices(std::string path);
  ~LocalGameServices() override;
  LocalGameServices(const LocalGameServices&) = delete;
  LocalGameServices& operator=(const LocalGameServices&) = delete;

  void Activate() override;
  void SignIn(const std::function<void(bool success)>& done) override;
  bool IsSignedIn() const override { return signedIn_; }
  void ReportScore(std::int64_t score, const std::string& boardId, std::function<void(bool success)> done) override;
  std::vector<BoardScore> Scores(const std::string& boardId) const override;

  const std::string& player() const { return player_; }
  // The connection, for tests; null until Activate succeeds.
  sqlite3* handle() const { return db_; }

 private:
  void Close();

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* report_ = nullptr;
  sqlite3_stmt* scores_ = nullptr;
  bool signedIn_ = false;
  bool warned_ = false;
  std::string player_;
};

}  // namespace engine
