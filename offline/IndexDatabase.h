#pragma once

// A connection to the index of the bulk files: every failure of SQLite becomes an IndexError that
// names the file and, for a full disk, says so.

#include "base/Failure.h"
#include "refdb/SqliteDatabase.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace quorrel {

class IndexError : public CausedError {
public:
    IndexError(const std::string& message, FailureDetail detail, int sqliteCode = 0)
        : CausedError(message, std::move(detail)), sqliteCode_(sqliteCode) {}
    // SQLite's result code when SQLite failed; 0 otherwise.
    int SqliteCode() const { return sqliteCode_; }

private:
    int sqliteCode_;
};

class IndexDatabase : public SqliteDatabase {
public:
    IndexDatabase(const std::filesystem::path& file, Mode mode);
};

} // namespace quorrel
