#pragma once

// The local index of the register's bulk files: one SQLite file (db/qrl_corp.db) holding every
// corporation's current state, found by corporate number or by the keys of its names and street
// (SearchKeys), the municipalities the register names, and what the index was made from (the date of
// its full file, of the last diff, the source files, the prefectures its full files cover).
//
// An import that was killed while it applied diffs leaves the index's journal behind, which only a
// connection that may write can roll back; every reader therefore restores the index first. Readers
// and imports are expected to hold the data folder's lock, so that a journal found is never that of
// an import in progress (SQLite's own locks would keep one safe, but the reader would wait or fail).

#include "offline/BulkFileName.h"
#include "offline/Corporation.h"
#include "offline/IndexDatabase.h"
#include "offline/PrefectureCoverage.h"
#include "offline/SearchKeys.h"

#include <cstdint>
#include <filesystem>
#include <future>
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

// The layout of the index file, created by the import. A corporation's row is appended as its line
// is read (the lines of a full file come in no useful order, and a table kept in number order would
// take each in at a place of its own, which costs far more).
void CreateIndexTables(IndexDatabase& database);
// Once the full files are in: the index on the number, which then leaves each number's last line
// only (a repeated line replaces the earlier one, a withdrawal removes what came before it), and the
// indexes on the search keys; all made after the rows are in, which is much quicker than keeping
// them up to date row by row.
void IndexTheCorporations(IndexDatabase& database);
// Throws IndexError when the file is not an index of this version of Quorrel, or cannot be read.
IndexInfo ReadIndexInfo(IndexDatabase& database);
void WriteIndexInfo(IndexDatabase& database, const IndexInfo& info);
std::int64_t CountCorporations(IndexDatabase& database);
// Whether the index holds a corporation at all; quicker than counting them.
bool HoldsCorporations(IndexDatabase& database);

class CorpIndex {
public:
    // Restores the file after an interrupted import, then opens it read-only. Throws IndexMissing when
    // it does not exist, IndexError when it is no index of this version or cannot be read.
    explicit CorpIndex(const std::filesystem::path& file);

    std::optional<Corporation> ByNumber(std::int64_t number);

    // A corporation as a search index files it: where its row is, and enough to tell whether it is in
    // a row's area.
    struct Filed {
        std::int64_t row = 0; // for ByRow
        std::optional<int> prefectureCode;
        std::optional<int> cityCode;
        bool hidden = false;
    };
    // The corporations with this key (SearchKeys), hidden ones too. A hash is not the text it stands
    // for: the caller checks the whole row where that matters.
    std::vector<Filed> ByCore(std::int64_t hash);
    std::vector<Filed> ByKana(std::int64_t hash);
    std::vector<Filed> ByEnglish(std::int64_t hash);
    std::vector<Filed> ByBlock(const BlockRange& range);
    std::optional<Corporation> ByRow(std::int64_t row);

    // The municipalities as the register names them: codes, the prefecture's name and the city's
    // (with its county or designated city: 石狩郡当別町, 札幌市中央区), UTF-8.
    struct Municipality {
        int prefectureCode = 0;
        int cityCode = 0;
        std::string prefecture;
        std::string name;
    };
    std::vector<Municipality> Municipalities();

    const IndexInfo& Info() const { return info_; }

private:
    std::vector<Filed> Read(SqliteStatement& statement);
    std::optional<Corporation> ReadOne(SqliteStatement& statement);

    IndexDatabase database_;
    IndexInfo info_;
    SqliteStatement byNumber_;
    SqliteStatement byRow_;
    SqliteStatement byCore_;
    SqliteStatement byKana_;
    SqliteStatement byEnglish_;
    SqliteStatement byBlock_;
};

// Puts and removes the corporations of full files, with their search keys and the names of their
// municipalities; IndexTheCorporations then leaves each number's last line. The keys of the
// corporations put are computed on a second thread, a batch at a time, while the next batch is read;
// Finish stores what is still pending, and must be called before the import's transaction is
// committed (a writer destroyed without it, as in an import that failed, drops the pending
// corporations). Puts and removes keep their order.
class IndexWriter {
public:
    explicit IndexWriter(IndexDatabase& database);
    ~IndexWriter();
    IndexWriter(const IndexWriter&) = delete;
    IndexWriter& operator=(const IndexWriter&) = delete;

    void Put(Corporation corporation); // the number's line, replacing any earlier one
    void Remove(std::int64_t number);  // the number's lines so far are withdrawn
    void Finish();

private:
    struct Keyed {
        Corporation corporation;
        SearchKeys keys;
    };
    // Stores the batch whose keys are being computed, once they are.
    void StoreKeyed();
    void Store(const Corporation& corporation, const SearchKeys& keys);
    // Records the municipality's name the first time this writer sees it.
    void NoteMunicipality(const Corporation& corporation);

    SqliteStatement put_;
    SqliteStatement withdraw_;
    SqliteStatement municipality_;
    std::vector<Corporation> batch_;
    std::future<std::vector<Keyed>> keying_;
    // The names seen, by prefecture code * 1000 + city code (both as the register writes them: two and
    // three digits).
    std::vector<std::vector<std::string>> municipalities_;
};

// The lines of one diff, gathered in a temporary table of the connection (on disk, in SQLite's
// folder for temporary files) so that memory stays small however long the diff is. Of each number's
// current lines and withdrawals the one with the highest sequence number wins, the later line on a
// tie; Apply puts the winners into the index, with the names of their municipalities, or takes the
// withdrawn numbers out.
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
