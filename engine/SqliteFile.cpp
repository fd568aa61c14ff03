/*
 * Prepares a save file on disk, opens it through SQLite and turns SQLite and system errors into
 * words. OpenSaveFile first has EnsurePrivateFile put a private regular file at the path, then
 * opens it and passes the connection to GuardConnection. ApplySaveOptions is a separate later
 * step, because switching the journal is the first thing here that touches the database content.
 * Functions that fail report through `error`, mostly with text from WriteFailure, which needs the
 * connection still open.
 */
#include "engine/SqliteFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool EnsurePrivateFile(const std::string& path, std::string& error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      error = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
      return false;
    }
    // Drops group and other bits but adds none for the owner: 0644 becomes 0600, 0440 becomes
    // 0400.
    if ((st.st_mode & 077) != 0) ::chmod(path.c_str(), st.st_mode & 0700);
    return true;
  }
  // No connection can be open on a file that does not exist yet: closing it drops nothing.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    // Another process created the path after the lstat; start over so that its file gets the same
    // type and mode checks.
    if (errno == EEXIST) return EnsurePrivateFile(path, error);
    error = std::strerror(errno);
    return false;
  }
  ::close(fd);
  return true;
}

bool ExecSql(sqlite3* db, const char* sql, std::string* error) {
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  // SQLite can fail without allocating a message, so the text of the code stands in.
  if (rc != SQLITE_OK && error) *error = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return rc == SQLITE_OK;
}

void GuardConnection(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

sqlite3* OpenSaveFile(const std::string& path, std::string& error) {
  if (!EnsurePrivateFile(path, error)) return nullptr;
  sqlite3* db = nullptr;
  // No SQLITE_OPEN_CREATE: the file must already exist, with the mode set above.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still hand back a handle; its message is read before the close frees it.
    error = db ? WriteFailure(db, rc) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  GuardConnection(db);
  // Short: a second instance holding the lock must not stall the frame; the commit retries.
  sqlite3_busy_timeout(db, 20);
  return db;
}

bool IsNoRoom(sqlite3* db, int rc) {
  int sys = db ? sqlite3_system_errno(db) : 0;
  // Extended codes keep the primary code in the low byte: 1032 & 0xff is 8, SQLITE_READONLY.
  return (rc & 0xff) == SQLITE_FULL || sys == ENOSPC || sys == EFBIG || sys == EDQUOT;
}

std::string WriteFailure(sqlite3* db, int rc) {
  int sys = db ? sqlite3_system_errno(db) : 0;
  // System errors come before SQLITE_READONLY, so a read-only disk is not reported as a read-only
  // file.
  if ((rc & 0xff) == SQLITE_FULL || sys == ENOSPC || sys == EDQUOT) return "the disk is full";
  if (sys == EFBIG) return "the disk is full (the file size limit is reached)";
  if (sys == EROFS) return "the disk is read-only";
  if (sys == EACCES || sys == EPERM) return "permission denied";
  if ((rc & 0xff) == SQLITE_READONLY) return "the file is read-only";
  std::string message = db ? sqlite3_errmsg(db) : "";
  // "not an error" is SQLite's text for SQLITE_OK: the handle recorded no failure, so `rc` has to
  // explain it.
  if (message.empty() || message == "not an error") message = sqlite3_errstr(rc);
  return message;
}

bool ApplySaveOptions(sqlite3* db, std::string& error) {
  sqlite3_stmt* stmt = nullptr;
  bool wal = false;
  int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const unsigned char* mode = sqlite3_column_text(stmt, 0);
      wal = mode && std::strcmp(reinterpret_cast<const char*>(mode), "wal") == 0;
    }
  }
  sqlite3_finalize(stmt);
  if (!wal) {
    error = rc == SQLITE_ROW ? "cannot switch the journal to WAL" : WriteFailure(db, rc);
    return false;
  }
  auto exec = [db, &error](const char* sql) {
    int result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) error = WriteFailure(db, result);
    return result == SQLITE_OK;
  };
  // Unlike WAL mode, which the file remembers, both settings last only as long as the connection.
  return exec("PRAGMA synchronous=NORMAL") && exec("PRAGMA journal_size_limit=1048576");
}

}  // namespace engine
