// Builds db/qrl_data.db from the text tables under data/ (T01_AREA.tsv, T02_CITY.tsv).
//
//     make_refdb T01_AREA.tsv T02_CITY.tsv OUTPUT.db
//
// The database is written under a temporary name beside OUTPUT.db and renamed over it only once it
// is complete, so a failed build never leaves a half-written file where the program looks for it.

#include "refdb/SqliteDatabase.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using quorrel::SqliteDatabase;
using quorrel::SqliteError;
using quorrel::SqliteTransaction;

// Builds the reference database in three stages: each text table is read and checked whole into
// memory, then written with its indexes in one transaction into a side file, and only then renamed
// over the output. Each Table holds the header columns exactly as given, and each of its rows
// holds one string per column. Doing wraps every SQLite step, so a failure names the statement or
// file involved. Nothing touches the disk until both tables have passed their checks, so a bad
// input leaves any existing output as it was.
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
        // When no tab is left, tab is npos and substr clamps to the end of the line. So "a\tb"
        // gives {"a","b"}, "a\t" gives {"a",""}, and an empty line gives one empty field.
        fields.emplace_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

bool IsInteger(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both the error code and the end pointer are checked, so "12x" is rejected, and so are a
    // leading "+" and spaces.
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
        // Drops the carriage return of a CRLF line so that the last field and the header compare
        // equal.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto fields = SplitTabs(line);
        if (lineNumber == 1) {
            // The header must match the expected names in the same order and number. A file with
            // only a header gives a table with no rows.
            if (fields != table.columns)
                fail("header line must name the columns of " + table.name);
            continue;
        }
        if (fields.size() != table.columns.size())
            fail("expected " + std::to_string(table.columns.size()) + " tab-separated fields");
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const auto& column = table.columns[i];
            // The type checks come before the empty check, so an empty AreaKey reports "not a
            // number" and an empty CityCode reports "three digits".
            if (column == "AreaKey" && !IsInteger(fields[i]))
                fail("AreaKey is not a number");
            if (column == "CityCode" && !IsCityCode(fields[i]))
                fail("CityCode must be three digits");
            if (fields[i].empty())
                fail(column + " is empty");
        }
        table.rows.push_back(std::move(fields));
    }
    // Line zero means there was not even a header, so the message carries ":0:".
    if (lineNumber == 0)
        fail("empty file");
    return table;
}

// Runs one step of the build; a failure of SQLite says what was being done.
template <typename Step> void Doing(const std::string& what, Step step) {
    try {
        step();
    } catch (const SqliteError& failure) {
        throw std::runtime_error(what + ": " + failure.what());
    }
}

void Execute(SqliteDatabase& db, const char* sql) {
    Doing(sql, [&] { db.Execute(sql); });
}

void InsertRows(SqliteDatabase& db, const Table& table) {
    // For three columns this gives "INSERT INTO T02_CITY VALUES (?, ?, ?)". The table name comes
    // from main's literals.
    std::string sql = "INSERT INTO " + table.name + " VALUES (";
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        sql += i ? ", ?" : "?";
    sql += ")";
    Doing(sql, [&] {
        auto insert = db.Prepare(sql);
        for (const auto& row : table.rows) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                // SQLite parameters count from 1.
                const int index = static_cast<int>(i) + 1;
                // Only AreaKey is bound as an integer, and ReadTable has already vetted it, so
                // stoll gets only digits. CityCode stays text and keeps leading zeros such as
                // "007".
                if (table.columns[i] == "AreaKey")
                    insert.Bind(index, static_cast<std::int64_t>(std::stoll(row[i])));
                else
                    insert.Bind(index, row[i]);
            }
            insert.Run();
        }
    });
}

void WriteDatabase(const std::filesystem::path& file, const Table& areas, const Table& cities) {
    // The optional lets the database be opened inside a Doing step while still being used after
    // it.
    std::optional<SqliteDatabase> db;
    Doing("cannot create " + file.string(), [&] { db.emplace(file, SqliteDatabase::Mode::Create); });
    Doing("cannot write " + file.string(), [&] {
        SqliteTransaction transaction(*db);
        Execute(*db, "CREATE TABLE T01_AREA (AreaKey INTEGER, AreaName TEXT)");
        Execute(*db, "CREATE TABLE T02_CITY (AreaKey INTEGER, CityCode TEXT, CityName TEXT)");
        InsertRows(*db, areas);
        InsertRows(*db, cities);
        // An offline run asks for thousands of cities a second: names and the join are looked up in
        // indexes instead of reading the tables. Results come in the same order as without them.
        Execute(*db, "CREATE INDEX T01_AREA_AreaName ON T01_AREA (AreaName)");
        Execute(*db, "CREATE INDEX T01_AREA_AreaKey ON T01_AREA (AreaKey)");
        Execute(*db, "CREATE INDEX T02_CITY_CityName ON T02_CITY (CityName)");
        transaction.Commit();
    });
    // The database is closed explicitly so that a failure while finishing is reported before main
    // renames the file.
    Doing("cannot finish " + file.string(), [&] { db->Close(); });
}

} // namespace

int main(int argc, char** argv) {
    // A wrong argument count returns 2, while a failed build returns 1.
    if (argc != 4) {
        std::cerr << "usage: make_refdb T01_AREA.tsv T02_CITY.tsv OUTPUT.db\n";
        return 2;
    }
    const std::filesystem::path output = argv[3];
    auto partial = output;
    // For "db/qrl_data.db" the side file is "db/qrl_data.db.partial".
    partial += ".partial";
    std::error_code ignored;
    try {
        const auto areas = ReadTable(argv[1], "T01_AREA", {"AreaKey", "AreaName"});
        const auto cities = ReadTable(argv[2], "T02_CITY", {"AreaKey", "CityCode", "CityName"});
        // A bare file name has an empty parent, so "." is used instead.
        std::filesystem::create_directories(output.parent_path().empty() ? "." : output.parent_path());
        // Removes a side file left by an earlier run before the new one is created.
        std::filesystem::remove(partial);
        WriteDatabase(partial, areas, cities);
        // The rename is the step that replaces the output, and it runs only after WriteDatabase
        // has returned.
        std::filesystem::rename(partial, output);
    } catch (const std::exception& error) {
        // The error_code form is used so that cleanup cannot throw out of the handler.
        std::filesystem::remove(partial, ignored);
        std::cerr << "make_refdb: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
