#pragma once

#include <string>

struct sqlite3;

namespace engine {

// Helpers shared by the SQLite backends of the save file.
//
// POSIX record locks belong to the process and the inode: closing ANY descriptor of the
// database file drops every lock SQLite holds on it, and another program then believes it
// is alone and deletes the -wal and -shm under the game. Nothing here opens or closes an
// existing database file outside SQLite.

// Makes sure `path` exists as a regular file with mode 0600 before SQLite opens it; SQLite
// gives the -wal, -shm and -journal files the mode of the database file. A missing file is
// created (O_EXCL); an existing one is only chmodded by path. False with the reason in
// `error` when it cannot be created or is not a regular file.
bool EnsurePrivateFile(const std::string& path, std::string& error);

// Opens read-write, creating the file 0600 first. SQLite reads nothing yet: damage shows
// on the first statement. On failure returns nullptr and puts the reason into `error`.
sqlite3* OpenSaveFile(const std::string& path, std::string& error);

// Turns off what a file could bring to run on the game's own statements (triggers, views,
// functions in the schema) and makes the connection defensive. Done on every connection.
void GuardConnection(sqlite3* db);

// WAL, synchronous=NORMAL (a kill loses no committed transaction) and a cap on the WAL file.
bool ApplySaveOptions(sqlite3* db, std::string& error);

// True when the last failure on `db` (result `rc`) came from a disk with no room (a full
// disk, or a file size limit).
bool IsNoRoom(sqlite3* db, int rc);

// Why the last statement on `db` (result `rc`) failed, in words for the player: a full
// disk, a read-only disk or a refused permission say so; otherwise SQLite's message.
std::string WriteFailure(sqlite3* db, int rc);

// Runs a statement without parameters and without rows; false (with the message) on error.
bool ExecSql(sqlite3* db, const char* sql, std::string* error = nullptr);

}  // namespace engine
