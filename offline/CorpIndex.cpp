#include "offline/CorpIndex.h"

#include <algorithm>
#include <charconv>
#include <sqlite3.h>

namespace quorrel {

namespace {

// Raised whenever the layout changes, so that an older file is refused instead of misread.
constexpr const char* kFormat = "3";

// A withdrawal in a full file: the number, and the last row put before it.
constexpr const char* kWithdrawn =
    "CREATE TEMP TABLE IF NOT EXISTS withdrawn (number INTEGER NOT NULL, last_row INTEGER NOT NULL)";

// Corporations whose keys the writer's second thread computes at a time.
constexpr std::size_t kKeyedBatch = 4096;

constexpr const char* kColumns =
    "number, name, address, city_at, street_at, outside, pref_code, city_code, close_date, successor, hidden";

// An offset into the address as stored; one that does not fit is the address's end.
std::size_t Offset(std::int64_t stored, const std::string& address) {
    return stored < 0 || static_cast<std::uint64_t>(stored) > address.size()
               ? address.size()
               : static_cast<std::size_t>(stored);
}

Corporation ReadCorporation(const SqliteStatement& row) {
    Corporation corporation;
    corporation.number = row.Integer(0);
    corporation.name = row.Text(1);
    corporation.address = row.Text(2);
    corporation.cityStart = Offset(row.Integer(3), corporation.address);
    corporation.streetStart = std::max(corporation.cityStart, Offset(row.Integer(4), corporation.address));
    corporation.outside = row.Text(5);
    if (!row.IsNull(6))
        corporation.prefectureCode = static_cast<int>(row.Integer(6));
    if (!row.IsNull(7))
        corporation.cityCode = static_cast<int>(row.Integer(7));
    corporation.closeDate = row.Text(8);
    if (!row.IsNull(9))
        corporation.successor = row.Integer(9);
    corporation.hidden = row.Integer(10) != 0;
    return corporation;
}

std::optional<std::int64_t> Code(const std::optional<int>& code) {
    return code ? std::optional<std::int64_t>(*code) : std::nullopt;
}

// The statement of whole rows.
std::string Whole(const char* condition) {
    return std::string("SELECT ") + kColumns + " FROM corporation WHERE " + condition;
}

// The statement of a search index: the key's rows, as the index holds them.
std::string FiledBy(const char* condition) {
    return std::string("SELECT rowid, pref_code, city_code, hidden FROM corporation WHERE ") + condition;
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
    // The keys come last: a corporation's row is read whole only for the few a search finds.
    database.Execute(
        "CREATE TABLE corporation ("
        "number INTEGER NOT NULL, name TEXT NOT NULL, address TEXT NOT NULL, "
        "city_at INTEGER NOT NULL, street_at INTEGER NOT NULL, outside TEXT, pref_code INTEGER, "
        "city_code INTEGER, close_date TEXT, successor INTEGER, hidden INTEGER NOT NULL, "
        "core_hash INTEGER NOT NULL, kana_hash INTEGER, english_hash INTEGER, block_key INTEGER);"
        "CREATE TABLE municipality (pref_code INTEGER NOT NULL, city_code INTEGER NOT NULL, "
        "prefecture TEXT NOT NULL, name TEXT NOT NULL, PRIMARY KEY (pref_code, city_code, name)) "
        "WITHOUT ROWID;"
        "CREATE TABLE source_file (position INTEGER PRIMARY KEY, name TEXT NOT NULL, "
        "kind TEXT NOT NULL, date TEXT NOT NULL, rows INTEGER NOT NULL);"
        "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;");
}

void IndexTheCorporations(IndexDatabase& database) {
    // The full files' withdrawals take out the lines of their number before them, and of a number's
    // lines the last one stays; both are rare, and found through the index on the number.
    database.Execute("CREATE INDEX corporation_by_number ON corporation (number);");
    database.Execute(kWithdrawn);
    database.Execute(
        "DELETE FROM corporation WHERE rowid IN (SELECT c.rowid FROM temp.withdrawn w JOIN corporation c "
        "ON c.number = w.number AND c.rowid <= w.last_row);"
        "DROP TABLE temp.withdrawn;"
        "DELETE FROM corporation WHERE rowid IN (SELECT c.rowid FROM (SELECT number, max(rowid) AS last "
        "FROM corporation GROUP BY number HAVING count(*) > 1) d JOIN corporation c ON c.number = d.number "
        "AND c.rowid < d.last);");
    // Every row is searched by the core of its name: with the codes and the hidden flag in that
    // index, a search reads whole rows only for the corporations in the row's prefecture and city.
    // The other keys are asked for far less often; their indexes hold the key alone (which keeps the
    // import quick), and only the rows that have one: most corporations have no reading or English
    // name, and a few no street.
    database.Execute(
        "CREATE INDEX corporation_by_core ON corporation (core_hash, pref_code, city_code, hidden);"
        "CREATE INDEX corporation_by_kana ON corporation (kana_hash) WHERE kana_hash IS NOT NULL;"
        "CREATE INDEX corporation_by_english ON corporation (english_hash) WHERE english_hash IS NOT NULL;"
        "CREATE INDEX corporation_by_block ON corporation (block_key) WHERE block_key IS NOT NULL;");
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

bool HoldsCorporations(IndexDatabase& database) {
    auto any = database.Prepare("SELECT EXISTS (SELECT 1 FROM corporation)");
    return any.Step() && any.Integer(0) != 0;
}

CorpIndex::CorpIndex(const std::filesystem::path& file)
    : database_(OpenForReading(file)), info_(ReadIndexInfo(database_)),
      byNumber_(database_.Prepare(Whole("number = ?"))), byRow_(database_.Prepare(Whole("rowid = ?"))),
      byCore_(database_.Prepare(FiledBy("core_hash = ?"))),
      byKana_(database_.Prepare(FiledBy("kana_hash = ? AND kana_hash IS NOT NULL"))),
      byEnglish_(database_.Prepare(FiledBy("english_hash = ? AND english_hash IS NOT NULL"))),
      byBlock_(database_.Prepare(FiledBy("block_key BETWEEN ? AND ? AND block_key IS NOT NULL"))) {
    // A run asks thousands of times a second. Held for the life of the connection, the read lock is
    // taken once instead of at every statement, and the pages read stay valid without a look at the
    // file's header each time (no import can change the file meanwhile: it takes the single-instance
    // lock, as a run does).
    database_.Execute("PRAGMA locking_mode = EXCLUSIVE");
}

std::optional<Corporation> CorpIndex::ByNumber(std::int64_t number) {
    byNumber_.Bind(1, number);
    return ReadOne(byNumber_);
}

std::optional<Corporation> CorpIndex::ByRow(std::int64_t row) {
    byRow_.Bind(1, row);
    return ReadOne(byRow_);
}

std::optional<Corporation> CorpIndex::ReadOne(SqliteStatement& statement) {
    std::optional<Corporation> found;
    if (statement.Step())
        found = ReadCorporation(statement);
    statement.Reset();
    return found;
}

std::vector<CorpIndex::Filed> CorpIndex::Read(SqliteStatement& statement) {
    std::vector<Filed> filed;
    while (statement.Step()) {
        Filed corporation;
        corporation.row = statement.Integer(0);
        if (!statement.IsNull(1))
            corporation.prefectureCode = static_cast<int>(statement.Integer(1));
        if (!statement.IsNull(2))
            corporation.cityCode = static_cast<int>(statement.Integer(2));
        corporation.hidden = statement.Integer(3) != 0;
        filed.push_back(corporation);
    }
    statement.Reset();
    return filed;
}

std::vector<CorpIndex::Filed> CorpIndex::ByCore(std::int64_t hash) {
    byCore_.Bind(1, hash);
    return Read(byCore_);
}

std::vector<CorpIndex::Filed> CorpIndex::ByKana(std::int64_t hash) {
    byKana_.Bind(1, hash);
    return Read(byKana_);
}

std::vector<CorpIndex::Filed> CorpIndex::ByEnglish(std::int64_t hash) {
    byEnglish_.Bind(1, hash);
    return Read(byEnglish_);
}

std::vector<CorpIndex::Filed> CorpIndex::ByBlock(const BlockRange& range) {
    byBlock_.Bind(1, range.first).Bind(2, range.last);
    return Read(byBlock_);
}

std::vector<CorpIndex::Municipality> CorpIndex::Municipalities() {
    auto query = database_.Prepare("SELECT pref_code, city_code, prefecture, name FROM municipality");
    std::vector<Municipality> municipalities;
    while (query.Step())
        municipalities.push_back({static_cast<int>(query.Integer(0)),
                                  static_cast<int>(query.Integer(1)),
                                  query.Text(2),
                                  query.Text(3)});
    return municipalities;
}

namespace {

// The columns an import writes, and the parameters that bind them from first on.
constexpr const char* kStoredColumns =
    "number, name, address, city_at, street_at, outside, pref_code, city_code, "
    "close_date, successor, hidden, core_hash, kana_hash, english_hash, block_key";
constexpr int kStoredCount = 15;

void BindCorporation(SqliteStatement& statement, int first, const Corporation& corporation,
                     const SearchKeys& keys) {
    statement.Bind(first, corporation.number)
        .Bind(first + 1, corporation.name)
        .Bind(first + 2, corporation.address)
        .Bind(first + 3, static_cast<std::int64_t>(corporation.cityStart))
        .Bind(first + 4, static_cast<std::int64_t>(corporation.streetStart))
        .BindOrNull(first + 5, corporation.outside)
        .BindOrNull(first + 6, Code(corporation.prefectureCode))
        .BindOrNull(first + 7, Code(corporation.cityCode))
        .BindOrNull(first + 8, corporation.closeDate)
        .BindOrNull(first + 9, corporation.successor)
        .Bind(first + 10, std::int64_t{corporation.hidden ? 1 : 0})
        .Bind(first + 11, keys.core)
        .BindOrNull(first + 12, keys.kana)
        .BindOrNull(first + 13, keys.english)
        .BindOrNull(first + 14, keys.block);
}

// "?, ?, …" for count parameters.
std::string Parameters(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += i == 0 ? "?" : ", ?";
    return text;
}

SqliteStatement PrepareWithdrawal(IndexDatabase& database) {
    database.Execute(kWithdrawn);
    return database.Prepare("INSERT INTO temp.withdrawn SELECT ?, coalesce(max(rowid), 0) FROM corporation");
}

} // namespace

IndexWriter::IndexWriter(IndexDatabase& database)
    : put_(database.Prepare(std::string("INSERT INTO corporation (") + kStoredColumns + ") VALUES (" +
                            Parameters(kStoredCount) + ")")),
      withdraw_(PrepareWithdrawal(database)),
      municipality_(database.Prepare("INSERT OR IGNORE INTO municipality (pref_code, city_code, prefecture, "
                                     "name) VALUES (?, ?, ?, ?)")) {}

IndexWriter::~IndexWriter() {
    if (keying_.valid())
        keying_.wait();
}

void IndexWriter::Put(Corporation corporation) {
    batch_.push_back(std::move(corporation));
    if (batch_.size() < kKeyedBatch)
        return;
    StoreKeyed();
    keying_ = std::async(std::launch::async, [batch = std::move(batch_)]() mutable {
        std::vector<Keyed> keyed;
        keyed.reserve(batch.size());
        for (auto& corporation : batch) {
            const SearchKeys keys = KeysOf(corporation);
            keyed.push_back({std::move(corporation), keys});
        }
        return keyed;
    });
    batch_.clear();
}

void IndexWriter::Remove(std::int64_t number) {
    Finish();
    withdraw_.Bind(1, number).Run();
}

void IndexWriter::Finish() {
    StoreKeyed();
    for (const auto& corporation : batch_)
        Store(corporation, KeysOf(corporation));
    batch_.clear();
}

void IndexWriter::StoreKeyed() {
    if (!keying_.valid())
        return;
    for (const auto& [corporation, keys] : keying_.get())
        Store(corporation, keys);
}

void IndexWriter::Store(const Corporation& corporation, const SearchKeys& keys) {
    BindCorporation(put_, 1, corporation, keys);
    put_.Run();
    NoteMunicipality(corporation);
}

void IndexWriter::NoteMunicipality(const Corporation& corporation) {
    if (!corporation.prefectureCode || !corporation.cityCode ||
        corporation.cityStart >= corporation.streetStart ||
        corporation.streetStart > corporation.address.size())
        return;
    const std::string_view address = corporation.address;
    const std::string_view name =
        address.substr(corporation.cityStart, corporation.streetStart - corporation.cityStart);
    const int prefecture = *corporation.prefectureCode;
    const int city = *corporation.cityCode;
    if (prefecture < 0 || prefecture > 99 || city < 0 || city > 999)
        return;
    if (municipalities_.empty())
        municipalities_.resize(100 * 1000);
    std::vector<std::string>& names = municipalities_[static_cast<std::size_t>(prefecture * 1000 + city)];
    if (std::find(names.begin(), names.end(), name) != names.end())
        return;
    names.emplace_back(name);
    municipality_.Bind(1, std::int64_t{prefecture})
        .Bind(2, std::int64_t{city})
        .Bind(3, address.substr(0, corporation.cityStart))
        .Bind(4, name)
        .Run();
}

namespace {

IndexDatabase& CreateStage(IndexDatabase& database) {
    // Its pages are cached as the index's own are, within a bound.
    database.Execute(
        "PRAGMA temp.cache_size = -65536;"
        "DROP TABLE IF EXISTS temp.diff_line;"
        "CREATE TEMP TABLE diff_line (number INTEGER PRIMARY KEY, name TEXT, address TEXT, city_at INTEGER, "
        "street_at INTEGER, outside TEXT, pref_code INTEGER, city_code INTEGER, close_date TEXT, "
        "successor INTEGER, hidden INTEGER, core_hash INTEGER, kana_hash INTEGER, english_hash INTEGER, "
        "block_key INTEGER, sequence INTEGER NOT NULL, removal INTEGER NOT NULL)");
    return database;
}

// "name = excluded.name, …" for every stored column but the number, and the line's own two.
std::string TakeLaterLine() {
    std::string set;
    std::string_view columns = kStoredColumns;
    columns.remove_prefix(columns.find(',') + 2); // the number stays
    while (!columns.empty()) {
        const std::size_t comma = columns.find(',');
        const std::string_view column = columns.substr(0, comma);
        set += std::string(column) + " = excluded." + std::string(column) + ", ";
        columns = comma == std::string_view::npos ? std::string_view() : columns.substr(comma + 2);
    }
    return set + "sequence = excluded.sequence, removal = excluded.removal";
}

} // namespace

DiffStage::DiffStage(IndexDatabase& database)
    : database_(CreateStage(database)),
      put_(database.Prepare(std::string("INSERT INTO temp.diff_line (") + kStoredColumns +
                            ", sequence, removal) VALUES (" + Parameters(kStoredCount + 2) +
                            ") ON CONFLICT (number) DO UPDATE SET " + TakeLaterLine() +
                            " WHERE excluded.sequence >= diff_line.sequence")) {}

void DiffStage::Take(const BulkRow& row) {
    BindCorporation(put_, 1, row.corporation, row.removal ? SearchKeys{} : KeysOf(row.corporation));
    put_.Bind(kStoredCount + 1, row.sequence).Bind(kStoredCount + 2, std::int64_t{row.removal ? 1 : 0}).Run();
}

void DiffStage::Apply() {
    // The municipality's names are the address's bytes before the city and before the street (the
    // offsets count bytes: the text is cut as a blob).
    database_.Execute(
        (std::string("DELETE FROM main.corporation WHERE number IN (SELECT number FROM temp.diff_line);"
                     "INSERT INTO main.corporation (") +
         kStoredColumns + ") SELECT " + kStoredColumns +
         " FROM temp.diff_line WHERE removal = 0;"
         "INSERT OR IGNORE INTO main.municipality (pref_code, city_code, prefecture, name) "
         "SELECT DISTINCT pref_code, city_code, CAST(substr(CAST(address AS BLOB), 1, city_at) AS TEXT), "
         "CAST(substr(CAST(address AS BLOB), city_at + 1, street_at - city_at) AS TEXT) "
         "FROM temp.diff_line WHERE removal = 0 AND pref_code IS NOT NULL AND city_code IS NOT NULL "
         "AND street_at > city_at;"
         "DROP TABLE temp.diff_line;")
            .c_str());
}

} // namespace quorrel
