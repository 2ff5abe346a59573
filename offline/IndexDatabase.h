#pragma once

// A connection to the index of the bulk files: every failure of SQLite becomes an IndexError that
// names the file and, for a full disk, says so.

#include "base/Failure.h"
#include "refdb/SqliteDatabase.h"

#include <filesystem>
#include <stdexcept>

namespace quorrel {

class IndexError : public CausedError {
public:
    using CausedError::CausedError;
};

class IndexDatabase : public SqliteDatabase {
public:
    IndexDatabase(const std::filesystem::path& file, Mode mode);
};

} // namespace quorrel
