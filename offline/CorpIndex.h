#pragma once

// The local index of the register's bulk files: one SQLite file (db/qrl_corp.db) holding every
// corporation's current state, found by corporate number or by the key of its name, and what the
// index was made from (the date of its full file, of the last diff, the source files).

#include "offline/BulkFileName.h"
#include "offline/Corporation.h"
#include "offline/IndexDatabase.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

// No index file exists yet.
class IndexMissing : public IndexError {
public:
    using IndexError::IndexError;
};

struct IndexSource {
    std::string name; // the file as it was given, without its folder
    BulkKind kind = BulkKind::Full;
    std::string date; // YYYYMMDD
    std::uint64_t rows = 0;
};

struct IndexInfo {
    std::string fullDate; // YYYYMMDD
    std::string diffDate; // YYYYMMDD of the last diff applied; empty when none
    std::int64_t corporations = 0;
    std::vector<IndexSource> sources;
};

// The layout of the index file, created by the import.
void CreateIndexTables(IndexDatabase& database);
// The index on the name key; made after the rows are in, which is much quicker than keeping it up
// to date row by row.
void CreateNameIndex(IndexDatabase& database);
// Throws IndexError when the file is not an index of this version of Quorrel.
IndexInfo ReadIndexInfo(IndexDatabase& database);
void WriteIndexInfo(IndexDatabase& database, const IndexInfo& info);
std::int64_t CountCorporations(IndexDatabase& database);

class CorpIndex {
public:
    // Opens the file read-only. Throws IndexMissing when it does not exist, IndexError when it is no
    // index of this version.
    explicit CorpIndex(const std::filesystem::path& file);

    std::optional<Corporation> ByNumber(std::int64_t number);
    // Asked of a namesake known only from the name index (number, codes, hidden flag): whether its
    // whole row is needed.
    using NeedsRow = std::function<bool(const Corporation&)>;

    // The corporations whose name has this key (see NameKey), hidden ones too, by ascending number.
    // Those needsRow turns down (none when it is empty) come as the name index has them, without
    // name, address or close date, and unchecked against a rare equal hash of another key.
    std::vector<Corporation> ByNameKey(std::string_view key, const NeedsRow& needsRow = {});
    const IndexInfo& Info() const { return info_; }

private:
    IndexDatabase database_;
    IndexInfo info_;
    SqliteStatement byNumber_;
    SqliteStatement byName_;
};

// Puts and removes corporations; used by the import.
class IndexWriter {
public:
    explicit IndexWriter(IndexDatabase& database);
    void Put(const Corporation& corporation); // inserts, or replaces the number's row
    void Remove(std::int64_t number);

private:
    SqliteStatement put_;
    SqliteStatement remove_;
};

} // namespace quorrel
