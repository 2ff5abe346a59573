#include "offline/CorpIndex.h"

#include "offline/NameKey.h"

#include <charconv>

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
    return IndexDatabase(file, IndexDatabase::Mode::ReadOnly);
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
    } catch (const IndexError&) {
        throw IndexError("The file " + database.File().string() +
                             " is not an index of the register's bulk files; import the bulk files again.",
                         {FailureCause::Other, database.File(), {}});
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
    return info;
}

void WriteIndexInfo(IndexDatabase& database, const IndexInfo& info) {
    auto meta = database.Prepare("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)");
    const std::pair<const char*, std::string> values[] = {
        {"format", kFormat},
        {"full_date", info.fullDate},
        {"diff_date", info.diffDate},
        {"corporations", std::to_string(info.corporations)}};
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

IndexWriter::IndexWriter(IndexDatabase& database)
    : put_(database.Prepare("INSERT OR REPLACE INTO corporation (number, name_hash, name, address, outside, "
                            "pref_code, city_code, close_date, successor, hidden) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
      remove_(database.Prepare("DELETE FROM corporation WHERE number = ?")) {}

void IndexWriter::Put(const Corporation& corporation) {
    put_.Bind(1, corporation.number)
        .Bind(2, NameKeyHash(NameKey(corporation.name)))
        .Bind(3, corporation.name)
        .Bind(4, corporation.address)
        .BindOrNull(5, corporation.outside)
        .BindOrNull(6,
                    corporation.prefectureCode ? std::optional<std::int64_t>(*corporation.prefectureCode)
                                               : std::nullopt)
        .BindOrNull(7,
                    corporation.cityCode ? std::optional<std::int64_t>(*corporation.cityCode) : std::nullopt)
        .BindOrNull(8, corporation.closeDate)
        .BindOrNull(9, corporation.successor)
        .Bind(10, std::int64_t{corporation.hidden ? 1 : 0})
        .Run();
}

void IndexWriter::Remove(std::int64_t number) {
    remove_.Bind(1, number).Run();
}

} // namespace quorrel
