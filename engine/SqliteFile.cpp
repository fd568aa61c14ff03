#include "engine/SqliteFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool EnsurePrivateFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool ExecSql(sqlite3* db, const char* sql, std::string* error) {
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK && error) *error = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return rc == SQLITE_OK;
}

sqlite3* OpenSaveFile(const std::string& path, std::string& error) {
  if (!EnsurePrivateFile(path)) {
    error = std::strerror(errno);
    return nullptr;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  // Short: a second instance holding the lock must not stall the frame; the commit retries.
  sqlite3_busy_timeout(db, 20);
  return db;
}

bool ApplySaveOptions(sqlite3* db, std::string& error) {
  sqlite3_stmt* stmt = nullptr;
  bool wal = false;
  int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr);
  if (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* mode = sqlite3_column_text(stmt, 0);
    wal = mode && std::strcmp(reinterpret_cast<const char*>(mode), "wal") == 0;
  }
  sqlite3_finalize(stmt);
  if (!wal) {
    error = rc == SQLITE_OK ? "cannot switch the journal to WAL" : sqlite3_errmsg(db);
    return false;
  }
  return ExecSql(db, "PRAGMA synchronous=NORMAL", &error) && ExecSql(db, "PRAGMA journal_size_limit=1048576", &error);
}

}  // namespace engine
