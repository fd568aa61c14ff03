/*
 * Keeps each player's best score per board in an SQLite table, through two statements that
 * Activate prepares once and that ReportScore and Scores bind, step and reset on each call. SignIn
 * succeeds only after Activate has, and a score is stored only after SignIn; reading scores needs
 * just the open connection.
 */
#include "engine/LocalGameServices.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <ctime>

#include "engine/LocalPlayer.h"
#include "engine/Log.h"
#include "engine/SqliteFile.h"

namespace engine {

LocalGameServices::LocalGameServices(std::string path) : path_(std::move(path)) {}

LocalGameServices::~LocalGameServices() {
  Close();
}

// Statements go first, since sqlite3_close refuses while one is unfinalized. Null is accepted
// throughout, so a half-finished Activate can end here too.
void LocalGameServices::Close() {
  sqlite3_finalize(report_);
  sqlite3_finalize(scores_);
  sqlite3_close(db_);
  report_ = scores_ = nullptr;
  db_ = nullptr;
}

void LocalGameServices::Activate() {
  if (db_) return;
  std::string error;
  db_ = OpenSaveFile(path_, error);
  bool ok = db_ && ApplySaveOptions(db_, error) &&
            ExecSql(db_,
                    "CREATE TABLE IF NOT EXISTS boards(board TEXT NOT NULL, player TEXT NOT NULL, "
                    "score INTEGER NOT NULL, at INTEGER NOT NULL, PRIMARY KEY(board, player))",
                    &error);
  auto prepare = [this](const char* sql, sqlite3_stmt** out) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
  };
  // With 50 stored, a report of 40 or 50 leaves the row and its time alone, and 70 replaces both.
  // The step ends in SQLITE_DONE either way, so ReportScore answers true even when nothing
  // improved.
  ok = ok &&
       prepare(
           "INSERT INTO boards(board, player, score, at) VALUES(?1, ?2, ?3, ?4) "
           "ON CONFLICT(board, player) DO UPDATE SET score = excluded.score, at = excluded.at "
           "WHERE excluded.score > boards.score",
           &report_) &&
       prepare("SELECT player, score FROM boards WHERE board = ?1 ORDER BY score DESC, at ASC, player ASC", &scores_);
  if (!ok) {
    // A failed prepare leaves `error` empty; its text must be fetched before Close drops the
    // connection.
    if (error.empty() && db_) error = sqlite3_errmsg(db_);
    Log::Warning(fmt::format("leaderboards: cannot use {}: {}", path_, error));
    Close();
  }
}

void LocalGameServices::SignIn(const std::function<void(bool success)>& done) {
  if (db_) {
    signedIn_ = true;
    player_ = LocalPlayerName();
  }
  if (done) done(signedIn_);
}

void LocalGameServices::ReportScore(std::int64_t score, const std::string& boardId,
                                    std::function<void(bool success)> done) {
  bool ok = false;
  if (signedIn_ && db_) {
    // SQLITE_STATIC makes SQLite keep the pointers without copying: both strings outlive the step,
    // and the bindings are cleared before returning.
    sqlite3_bind_text(report_, 1, boardId.data(), static_cast<int>(boardId.size()), SQLITE_STATIC);
    sqlite3_bind_text(report_, 2, player_.data(), static_cast<int>(player_.size()), SQLITE_STATIC);
    sqlite3_bind_int64(report_, 3, score);
    sqlite3_bind_int64(report_, 4, static_cast<sqlite3_int64>(std::time(nullptr)));
    ok = sqlite3_step(report_) == SQLITE_DONE;
    if (!ok && !warned_) Log::Warning(fmt::format("leaderboards: cannot store a score: {}", sqlite3_errmsg(db_)));
    // One warning per run of failures; a success rearms it.
    warned_ = !ok;
    sqlite3_reset(report_);
    sqlite3_clear_bindings(report_);
  }
  // Called after the reset, so the callback may report another score.
  if (done) done(ok);
}

std::vector<BoardScore> LocalGameServices::Scores(const std::string& boardId) const {
  std::vector<BoardScore> out;
  if (!db_) return out;
  sqlite3_bind_text(scores_, 1, boardId.data(), static_cast<int>(boardId.size()), SQLITE_STATIC);
  int rc;
  while ((rc = sqlite3_step(scores_)) == SQLITE_ROW) {
    const unsigned char* player = sqlite3_column_text(scores_, 0);
    out.push_back(BoardScore{player ? reinterpret_cast<const char*>(player) : "", sqlite3_column_int64(scores_, 1)});
  }
  if (rc != SQLITE_DONE) Log::Warning(fmt::format("leaderboards: cannot read {}: {}", boardId, sqlite3_errmsg(db_)));
  sqlite3_reset(scores_);
  sqlite3_clear_bindings(scores_);
  return out;
}

}  // namespace engine
