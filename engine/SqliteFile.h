#pragma once

#include <string>

struct sqlite3;

namespace engine {

// Helpers shared by the SQLite backends of the save file.

// Makes sure `path` exists with mode 0600 before SQLite opens it; SQLite gives the -wal,
// -shm and -journal files the mode of the database file. False when it cannot be created.
bool EnsurePrivateFile(const std::string& path);

// Opens read-write, creating the file 0600 first. SQLite reads nothing yet: damage shows
// on the first statement. On failure returns nullptr and puts the reason into `error`.
sqlite3* OpenSaveFile(const std::string& path, std::string& error);

// WAL, synchronous=NORMAL (a kill loses no committed transaction) and a cap on the WAL file.
bool ApplySaveOptions(sqlite3* db, std::string& error);

// Runs a statement without parameters and without rows; false (with the message) on error.
bool ExecSql(sqlite3* db, const char* sql, std::string* error = nullptr);

}  // namespace engine
