#include "offline/CorpIndex.h"

#include "offline/NameKey.h"

#include <charconv>
#include <sqlite3.h>

namespace quorrel {

namespace {

// Raised whenever the layout changes, so that an older file is refused instead of misread.
constexpr const char* kFormat = "2";

constexpr const char* kColumns =
    "number, name, address, outside, pref_code, city_code, close_date, successor, hidden";

Corporation ReadCorporation(const SqliteStatement& row) {
    Corporation corporation;
    corporation.number = row.Integer(0);
    corporation.name = row.Text(1);
    corporation.address = row.Text(2);
    corporation.outside = row.Text(3);
    if (!row.IsNull(4))
        corporation.prefectureCode = static_cast<int>(row.Integer(4));
    if (!row.IsNull(5))
        corporation.cityCode = static_cast<int>(row.Integer(5));
    corporation.closeDate = row.Text(6);
    if (!row.IsNull(7))
        corporation.successor = row.Integer(7);
    corporation.hidden = row.Integer(8) != 0;
    return corporation;
}

std::string Meta(IndexDatabase& database, const char* key) {
    auto query = database.Prepare("SELECT value FROM meta WHERE key = ?");
    query.Bind(1, std::string_view(key));
    return query.Step() ? query.Text(0) : std::string();
}

IndexDatabase OpenForReading(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        throw IndexMissing("There is no index of the register's bulk files at " + file.string() + ".",
                           {FailureCause::NotFound, file, {}});
    RestoreInterruptedImport(file);
    return IndexDatabase(file, IndexDatabase::Mode::ReadOnly);
}

// A failure that means the file is something else than an index: not an SQLite file at all, or one
// without the index's tables. Busy, unreadable or damaged files are told apart by their own message.
bool IsNotAnIndex(const IndexError& failure) {
    const int primary = failure.SqliteCode() & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_ERROR;
}

// What an index made before it recorded its prefectures covers: what the names of its full files
// say; nationwide when a name does not say it.
PrefectureCoverage CoverageOfSources(const std::vector<IndexSource>& sources) {
    PrefectureCoverage coverage;
    for (const auto& source : sources) {
        if (source.kind != BulkKind::Full)
            continue;
        const auto name = ParseBulkFileName(source.name);
        if (!name || name->kind != BulkKind::Full)
            return PrefectureCoverage::Nationwide();
        coverage.Add(name->prefecture);
    }
    return coverage.IsEmpty() ? PrefectureCoverage::Nationwide() : coverage;
}

} // namespace

void CreateIndexTables(IndexDatabase& database) {
    database.Execute("CREATE TABLE corporation ("
                     "number INTEGER PRIMARY KEY, name_hash INTEGER NOT NULL, name TEXT NOT NULL, "
                     "address TEXT NOT NULL, outside TEXT, pref_code INTEGER, city_code INTEGER, "
                     "close_date TEXT, successor INTEGER, hidden INTEGER NOT NULL);"
                     "CREATE TABLE source_file (position INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                     "kind TEXT NOT NULL, date TEXT NOT NULL, rows INTEGER NOT NULL);"
                     "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;");
}

void CreateNameIndex(IndexDatabase& database) {
    // With the codes and the hidden flag in the index, a search reads whole rows only for the
    // namesakes in the row's prefecture and city.
    database.Execute(
        "CREATE INDEX corporation_by_name ON corporation (name_hash, pref_code, city_code, hidden)");
}

IndexInfo ReadIndexInfo(IndexDatabase& database) {
    std::string format;
    try {
        format = Meta(database, "format");
    } catch (const IndexError& failure) {
        if (!IsNotAnIndex(failure))
            throw;
        throw IndexError("The file " + database.File().string() +
                             " is not an index of the register's bulk files; import the bulk files again.",
                         {FailureCause::Other, database.File(), {}},
                         failure.SqliteCode());
    }
    if (format != kFormat)
        throw IndexError("The index " + database.File().string() +
                             " was made by another version of Quorrel; import the bulk files again.",
                         {FailureCause::Other, database.File(), {}});
    IndexInfo info;
    info.fullDate = Meta(database, "full_date");
    info.diffDate = Meta(database, "diff_date");
    const std::string corporations = Meta(database, "corporations");
    std::from_chars(corporations.data(), corporations.data() + corporations.size(), info.corporations);
    auto sources = database.Prepare("SELECT name, kind, date, rows FROM source_file ORDER BY position");
    while (sources.Step()) {
        info.sources.push_back({sources.Text(0),
                                sources.Text(1) == "diff" ? BulkKind::Diff : BulkKind::Full,
                                sources.Text(2),
                                static_cast<std::uint64_t>(sources.Integer(3))});
    }
    const auto coverage = PrefectureCoverage::FromStored(Meta(database, "prefectures"));
    info.coverage = coverage ? *coverage : CoverageOfSources(info.sources);
    return info;
}

void WriteIndexInfo(IndexDatabase& database, const IndexInfo& info) {
    auto meta = database.Prepare("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)");
    const std::pair<const char*, std::string> values[] = {{"format", kFormat},
                                                          {"full_date", info.fullDate},
                                                          {"diff_date", info.diffDate},
                                                          {"corporations", std::to_string(info.corporations)},
                                                          {"prefectures", info.coverage.Stored()}};
    for (const auto& [key, value] : values)
        meta.Bind(1, std::string_view(key)).Bind(2, value).Run();

    database.Execute("DELETE FROM source_file");
    auto source =
        database.Prepare("INSERT INTO source_file (position, name, kind, date, rows) VALUES (?, ?, ?, ?, ?)");
    std::int64_t position = 0;
    for (const auto& file : info.sources) {
        source.Bind(1, ++position)
            .Bind(2, file.name)
            .Bind(3, std::string_view(file.kind == BulkKind::Diff ? "diff" : "full"))
            .Bind(4, file.date)
            .Bind(5, static_cast<std::int64_t>(file.rows))
            .Run();
    }
}

std::string IndexDate(const IndexInfo& info) {
    return info.diffDate.empty() ? info.fullDate : info.diffDate;
}

std::filesystem::path NewIndexFile(const std::filesystem::path& indexFile) {
    return indexFile.string() + ".new";
}

void RestoreInterruptedImport(const std::filesystem::path& indexFile) {
    std::error_code error;
    if (!std::filesystem::exists(indexFile.string() + "-journal", error))
        return;
    try {
        // The first read of a connection that may write rolls the journal back and removes it.
        IndexDatabase database(indexFile, IndexDatabase::Mode::ReadWrite);
        database.Execute("SELECT count(*) FROM sqlite_master");
        database.Close();
    } catch (const IndexError& failure) {
        if (IsNotAnIndex(failure))
            return; // a journal beside a file that is no index: reading it says what it is
        throw IndexError("An import into the index " + indexFile.string() +
                             " was interrupted, and what it left cannot be rolled back: " + failure.what() +
                             " Quorrel needs to write the index and its folder once to restore it.",
                         failure.Detail(),
                         failure.SqliteCode());
    }
}

std::int64_t CountCorporations(IndexDatabase& database) {
    auto count = database.Prepare("SELECT count(*) FROM corporation");
    return count.Step() ? count.Integer(0) : 0;
}

CorpIndex::CorpIndex(const std::filesystem::path& file)
    : database_(OpenForReading(file)), info_(ReadIndexInfo(database_)),
      byNumber_(database_.Prepare(
          (std::string("SELECT ") + kColumns + " FROM corporation WHERE number = ?").c_str())),
      byName_(database_.Prepare("SELECT number, pref_code, city_code, hidden FROM corporation WHERE "
                                "name_hash = ? ORDER BY number")) {
    // A run asks thousands of times a second. Held for the life of the connection, the read lock is
    // taken once instead of at every statement, and the pages read stay valid without a look at the
    // file's header each time (no import can change the file meanwhile: it takes the single-instance
    // lock, as a run does).
    database_.Execute("PRAGMA locking_mode = EXCLUSIVE");
}

std::optional<Corporation> CorpIndex::ByNumber(std::int64_t number) {
    byNumber_.Bind(1, number);
    std::optional<Corporation> found;
    if (byNumber_.Step())
        found = ReadCorporation(byNumber_);
    byNumber_.Reset();
    return found;
}

std::vector<Corporation> CorpIndex::ByNameKey(std::string_view key, const NeedsRow& needsRow) {
    byName_.Bind(1, NameKeyHash(key));
    std::vector<Corporation> filed;
    while (byName_.Step()) {
        Corporation corporation;
        corporation.number = byName_.Integer(0);
        if (!byName_.IsNull(1))
            corporation.prefectureCode = static_cast<int>(byName_.Integer(1));
        if (!byName_.IsNull(2))
            corporation.cityCode = static_cast<int>(byName_.Integer(2));
        corporation.hidden = byName_.Integer(3) != 0;
        filed.push_back(std::move(corporation));
    }
    byName_.Reset();

    std::vector<Corporation> found;
    for (auto& corporation : filed) {
        if (needsRow && !needsRow(corporation)) {
            found.push_back(std::move(corporation));
            continue;
        }
        // Equal hashes of different keys are possible, if rare.
        if (auto whole = ByNumber(corporation.number); whole && NameKey(whole->name) == key)
            found.push_back(std::move(*whole));
    }
    return found;
}

namespace {

// Binds the corporation to the ten parameters from first on, in the order of kStoredColumns.
void BindCorporation(SqliteStatement& statement, int first, const Corporation& corporation) {
    statement.Bind(first, corporation.number)
        .Bind(first + 1, NameKeyHash(NameKey(corporation.name)))
        .Bind(first + 2, corporation.name)
        .Bind(first + 3, corporation.address)
        .BindOrNull(first + 4, corporation.outside)
        .BindOrNull(first + 5,
                    corporation.prefectureCode ? std::optional<std::int64_t>(*corporation.prefectureCode)
                                               : std::nullopt)
        .BindOrNull(first + 6,
                    corporation.cityCode ? std::optional<std::int64_t>(*corporation.cityCode) : std::nullopt)
        .BindOrNull(first + 7, corporation.closeDate)
        .BindOrNull(first + 8, corporation.successor)
        .Bind(first + 9, std::int64_t{corporation.hidden ? 1 : 0});
}

constexpr const char* kStoredColumns =
    "number, name_hash, name, address, outside, pref_code, city_code, close_date, successor, hidden";

} // namespace

IndexWriter::IndexWriter(IndexDatabase& database)
    : put_(database.Prepare(std::string("INSERT OR REPLACE INTO corporation (") + kStoredColumns +
                            ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
      remove_(database.Prepare("DELETE FROM corporation WHERE number = ?")) {}

void IndexWriter::Put(const Corporation& corporation) {
    BindCorporation(put_, 1, corporation);
    put_.Run();
}

void IndexWriter::Remove(std::int64_t number) {
    remove_.Bind(1, number).Run();
}

namespace {

IndexDatabase& CreateStage(IndexDatabase& database) {
    // Its pages are cached as the index's own are, within a bound.
    database.Execute(
        "PRAGMA temp.cache_size = -65536;"
        "DROP TABLE IF EXISTS temp.diff_line;"
        "CREATE TEMP TABLE diff_line (number INTEGER PRIMARY KEY, name_hash INTEGER, name TEXT, "
        "address TEXT, outside TEXT, pref_code INTEGER, city_code INTEGER, close_date TEXT, "
        "successor INTEGER, hidden INTEGER, sequence INTEGER NOT NULL, removal INTEGER NOT NULL)");
    return database;
}

} // namespace

DiffStage::DiffStage(IndexDatabase& database)
    : database_(CreateStage(database)),
      put_(database.Prepare(
          std::string("INSERT INTO temp.diff_line (") + kStoredColumns +
          ", sequence, removal) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
          "ON CONFLICT (number) DO UPDATE SET name_hash = excluded.name_hash, "
          "name = excluded.name, address = excluded.address, outside = excluded.outside, "
          "pref_code = excluded.pref_code, city_code = excluded.city_code, "
          "close_date = excluded.close_date, successor = excluded.successor, "
          "hidden = excluded.hidden, sequence = excluded.sequence, removal = excluded.removal "
          "WHERE excluded.sequence >= diff_line.sequence")) {}

void DiffStage::Take(const BulkRow& row) {
    BindCorporation(put_, 1, row.corporation);
    put_.Bind(11, row.sequence).Bind(12, std::int64_t{row.removal ? 1 : 0}).Run();
}

void DiffStage::Apply() {
    database_.Execute((std::string("DELETE FROM main.corporation WHERE number IN "
                                   "(SELECT number FROM temp.diff_line WHERE removal = 1);"
                                   "INSERT OR REPLACE INTO main.corporation (") +
                       kStoredColumns + ") SELECT " + kStoredColumns +
                       " FROM temp.diff_line WHERE removal = 0;"
                       "DROP TABLE temp.diff_line;")
                          .c_str());
}

} // namespace quorrel
