// Builds db/qrl_data.db from the text tables under data/ (T01_AREA.tsv, T02_CITY.tsv).
//
//     make_refdb T01_AREA.tsv T02_CITY.tsv OUTPUT.db
//
// The database is written under a temporary name beside OUTPUT.db and renamed over it only once it
// is complete, so a failed build never leaves a half-written file where the program looks for it.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

struct Table {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

std::vector<std::string> SplitTabs(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.emplace_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

bool IsInteger(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool IsCityCode(std::string_view text) {
    return text.size() == 3 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Reads one table and checks it against the columns the program reads.
Table ReadTable(const std::filesystem::path& file, std::string name, std::vector<std::string> columns) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    Table table{std::move(name), std::move(columns), {}};
    std::string line;
    std::size_t lineNumber = 0;
    const auto fail = [&](const std::string& what) {
        throw std::runtime_error(file.string() + ":" + std::to_string(lineNumber) + ": " + what);
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto fields = SplitTabs(line);
        if (lineNumber == 1) {
            if (fields != table.columns)
                fail("header line must name the columns of " + table.name);
            continue;
        }
        if (fields.size() != table.columns.size())
            fail("expected " + std::to_string(table.columns.size()) + " tab-separated fields");
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const auto& column = table.columns[i];
            if (column == "AreaKey" && !IsInteger(fields[i]))
                fail("AreaKey is not a number");
            if (column == "CityCode" && !IsCityCode(fields[i]))
                fail("CityCode must be three digits");
            if (fields[i].empty())
                fail(column + " is empty");
        }
        table.rows.push_back(std::move(fields));
    }
    if (lineNumber == 0)
        fail("empty file");
    return table;
}

void Execute(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw std::runtime_error(std::string(sql) + ": " + text);
    }
}

void InsertRows(sqlite3* db, const Table& table) {
    std::string sql = "INSERT INTO " + table.name + " VALUES (";
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        sql += i ? ", ?" : "?";
    sql += ")";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
    const Statement insert(raw);
    for (const auto& row : table.rows) {
        sqlite3_reset(insert.get());
        for (std::size_t i = 0; i < row.size(); ++i) {
            const int index = static_cast<int>(i) + 1;
            const int rc = table.columns[i] == "AreaKey"
                               ? sqlite3_bind_int64(insert.get(), index, std::stoll(row[i]))
                               : sqlite3_bind_text(insert.get(),
                                                   index,
                                                   row[i].data(),
                                                   static_cast<int>(row[i].size()),
                                                   SQLITE_TRANSIENT);
            if (rc != SQLITE_OK)
                throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
        }
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
    }
}

void WriteDatabase(const std::filesystem::path& file, const Table& areas, const Table& cities) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot create " + file.string() + ": " +
                                 (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    Execute(db.get(), "BEGIN");
    Execute(db.get(), "CREATE TABLE T01_AREA (AreaKey INTEGER, AreaName TEXT)");
    Execute(db.get(), "CREATE TABLE T02_CITY (AreaKey INTEGER, CityCode TEXT, CityName TEXT)");
    InsertRows(db.get(), areas);
    InsertRows(db.get(), cities);
    // An offline run asks for thousands of cities a second: names and the join are looked up in
    // indexes instead of reading the tables. Results come in the same order as without them.
    Execute(db.get(), "CREATE INDEX T01_AREA_AreaName ON T01_AREA (AreaName)");
    Execute(db.get(), "CREATE INDEX T01_AREA_AreaKey ON T01_AREA (AreaKey)");
    Execute(db.get(), "CREATE INDEX T02_CITY_CityName ON T02_CITY (CityName)");
    Execute(db.get(), "COMMIT");
    if (sqlite3_close_v2(db.release()) != SQLITE_OK)
        throw std::runtime_error("cannot finish " + file.string());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_refdb T01_AREA.tsv T02_CITY.tsv OUTPUT.db\n";
        return 2;
    }
    const std::filesystem::path output = argv[3];
    auto partial = output;
    partial += ".partial";
    std::error_code ignored;
    try {
        const auto areas = ReadTable(argv[1], "T01_AREA", {"AreaKey", "AreaName"});
        const auto cities = ReadTable(argv[2], "T02_CITY", {"AreaKey", "CityCode", "CityName"});
        std::filesystem::create_directories(output.parent_path().empty() ? "." : output.parent_path());
        std::filesystem::remove(partial);
        WriteDatabase(partial, areas, cities);
        std::filesystem::rename(partial, output);
    } catch (const std::exception& error) {
        std::filesystem::remove(partial, ignored);
        std::cerr << "make_refdb: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
