/*
 * Keeps one best entry per player and board, and hands out each board as a ranked list built
 * afresh on every call.
 */
#include "engine/MemoryGameServices.h"

#include <algorithm>

#include "engine/LocalPlayer.h"

namespace engine {

void MemoryGameServices::SignIn(const std::function<void(bool success)>& done) {
  if (active_) {
    signedIn_ = true;
    player_ = LocalPlayerName();
  }
  if (done) done(signedIn_);
}

void MemoryGameServices::ReportScore(std::int64_t score, const std::string& boardId,
                                     std::function<void(bool success)> done) {
  if (signedIn_) {
    // A player's first report on a board creates the entry; later ones get the existing entry back
    // unchanged.
    Entry& e = boards_[boardId].try_emplace(player_, Entry{score, reports_}).first->second;
    if (score > e.score) e = Entry{score, reports_};
    ++reports_;
  }
  if (done) done(signedIn_);
}

std::vector<BoardScore> MemoryGameServices::Scores(const std::string& boardId) const {
  std::vector<std::pair<Entry, std::string>> rows;
  if (auto it = boards_.find(boardId); it != boards_.end()) {
    for (const auto& [player, entry] : it->second) rows.emplace_back(entry, player);
  }
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    // Equal scores rank by report number: 50 reported as number 0 stays ahead of 50 reported as
    // number 1, and repeating an equal score keeps the earlier number.
    return a.first.score != b.first.score ? a.first.score > b.first.score : a.first.order < b.first.order;
  });
  std::vector<BoardScore> out;
  for (auto& [entry, player] : rows) out.push_back(BoardScore{std::move(player), entry.score});
  return out;
}

}  // namespace engine
