#pragma once

// The local index of the register's bulk files: one SQLite file (db/qrl_corp.db) holding every
// corporation's current state, found by corporate number or by the key of its name, and what the
// index was made from (the date of its full file, of the last diff, the source files, the prefectures
// its full files cover).
//
// An import that was killed while it applied diffs leaves the index's journal behind, which only a
// connection that may write can roll back; every reader therefore restores the index first. Readers
// and imports are expected to hold the data folder's lock, so that a journal found is never that of
// an import in progress (SQLite's own locks would keep one safe, but the reader would wait or fail).

#include "offline/BulkFileName.h"
#include "offline/Corporation.h"
#include "offline/IndexDatabase.h"
#include "offline/PrefectureCoverage.h"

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
    PrefectureCoverage coverage = PrefectureCoverage::Nationwide();
};

// The day the index shows the register as of: its last diff's date, else its full file's. YYYYMMDD.
std::string IndexDate(const IndexInfo& info);

// The file an import builds beside the index before it takes the index's place; one that is there
// while no import runs was left by an import that did not finish.
std::filesystem::path NewIndexFile(const std::filesystem::path& indexFile);

// Rolls back what an interrupted import left in the index (its hot journal), if anything. Throws
// IndexError when that cannot be done (no permission to write the index or its folder).
void RestoreInterruptedImport(const std::filesystem::path& indexFile);

// The layout of the index file, created by the import.
void CreateIndexTables(IndexDatabase& database);
// The index on the name key; made after the rows are in, which is much quicker than keeping it up
// to date row by row.
void CreateNameIndex(IndexDatabase& database);
// Throws IndexError when the file is not an index of this version of Quorrel, or cannot be read.
IndexInfo ReadIndexInfo(IndexDatabase& database);
void WriteIndexInfo(IndexDatabase& database, const IndexInfo& info);
std::int64_t CountCorporations(IndexDatabase& database);

class CorpIndex {
public:
    // Restores the file after an interrupted import, then opens it read-only. Throws IndexMissing when
    // it does not exist, IndexError when it is no index of this version or cannot be read.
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

// The lines of one diff, gathered in a temporary table of the connection (on disk, in SQLite's
// folder for temporary files) so that memory stays small however long the diff is. Of each number's
// current lines and withdrawals the one with the highest sequence number wins, the later line on a
// tie; Apply puts the winners into the index, or takes the withdrawn numbers out.
class DiffStage {
public:
    explicit DiffStage(IndexDatabase& database);
    void Take(const BulkRow& row); // a current line or a withdrawal
    void Apply();

private:
    IndexDatabase& database_;
    SqliteStatement put_;
};

} // namespace quorrel
