/*
 * Tests AreaCityStore's lookups (PrefectureCode, CityCode, PrefectureOfCity and CityCodesWithin)
 * against the real reference database and against small databases that WriteFixture builds with
 * sqlite3 in a TemporaryFolder. Names are passed and returned as cp932 through Sj and Utf8, while
 * fixture rows are stored as UTF-8, as the real database holds them. The fixture tests use the
 * order of rows to show that the first matching row wins, and that quotes and LIKE wildcards in
 * names are taken literally. The store opens its file only at the first statement. A missing or
 * unusable file throws RefDbError naming the file, without being created or changed.
 */
#include "refdb/AreaCityStore.h"

#include "base/Cp932Text.h"
#include "engine/AddressSplit.h"
#include "tests/support/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace quorrel {
namespace {

namespace fs = std::filesystem;

// The store takes and returns cp932; the cases are written in UTF-8.
std::string Sj(std::string_view utf8) {
    return cp932::FromUtf8(utf8);
}
std::string Utf8(std::string_view text) {
    return cp932::ToUtf8(text);
}

// The real reference database, which the unusable-file test also copies and cuts short.
const fs::path kRealDatabase = QUORREL_TEST_REFDB;

// One T02_CITY row; cityCode is text, so a code like "045" keeps its leading zero, which the
// form-code test checks.
struct CityRow {
    int areaKey;
    const char* cityCode;
    const char* cityName; // UTF-8, as the database holds it
};

// A database of the real layout with the rows a case needs, in the order given.
void WriteFixture(const fs::path& file, const std::vector<std::pair<int, const char*>>& areas,
                  const std::vector<CityRow>& cities) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    // Closes the connection when the function returns, before any store in the test opens the same
    // file.
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    const auto exec = [&](const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db.get());
    };
    // Doubles each single quote for the SQL literal: after inserting a quote before the one found,
    // the search resumes two bytes on, past both, so 丙'県 becomes '丙''県'.
    const auto quoted = [](std::string text) {
        for (auto at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2))
            text.insert(at, 1, '\'');
        return "'" + text + "'";
    };
    exec("CREATE TABLE T01_AREA (AreaKey INTEGER, AreaName TEXT)");
    exec("CREATE TABLE T02_CITY (AreaKey INTEGER, CityCode TEXT, CityName TEXT)");
    // Rows are inserted in list order; the fixture tests place rows so that which one is found
    // shows how the store matched.
    for (const auto& [key, name] : areas)
        exec("INSERT INTO T01_AREA VALUES (" + std::to_string(key) + ", " + quoted(name) + ")");
    for (const auto& city : cities)
        exec("INSERT INTO T02_CITY VALUES (" + std::to_string(city.areaKey) + ", " + quoted(city.cityCode) +
             ", " + quoted(city.cityName) + ")");
}

// Whole names only: 東京 without its 都, an empty name and a name of no prefecture all give nullopt.
TEST(AreaCityStoreRealData, PrefectureCodes) {
    AreaCityStore store(kRealDatabase);
    const struct {
        const char* name;
        const char* prefecture;
        std::optional<int> code;
    } cases[] = {
        {"Hokkaido", "北海道", 1},
        {"Tokyo", "東京都", 13},
        {"Kanagawa", "神奈川県", 14},
        {"Kyoto", "京都府", 26},
        {"Okinawa", "沖縄県", 47},
        {"NameWithoutSuffix", "東京", std::nullopt},
        {"EmptyName", "", std::nullopt},
        {"ForeignState", "ニューヨーク州", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store.PrefectureCode(Sj(c.prefecture)), c.code) << c.prefecture;
    }
}

TEST(AreaCityStoreRealData, CityCodes) {
    AreaCityStore store(kRealDatabase);
    const struct {
        const char* name;
        const char* prefecture;
        const char* city;
        std::optional<int> code;
    } cases[] = {
        {"Ward", "東京都", "千代田区", 101},
        {"DesignatedCityWard", "北海道", "札幌市中央区", 101},
        {"DesignatedCityItself", "北海道", "札幌市", 100},
        {"Town", "北海道", "当別町", 303},
        {"TownWithItsDistrict", "北海道", "石狩郡当別町", 303}, // the postal form, with its district
        {"IslandVillage", "東京都", "三宅島三宅村", 381},
        {"TownInAnOlderFormWithItsDistrict", "福岡県", "糟屋郡須惠町", 344},
        {"TownWithItsDistrictInItsOwnForm", "福岡県", "糟屋郡須恵町", 344},
        {"TownInAnOlderFormAlone", "福岡県", "須惠町", 344},
        {"WardFormedIn2024", "静岡県", "浜松市中央区", 138},
        {"WardKeptItsNameUnderANewCode", "静岡県", "浜松市天竜区", 140},
        {"WardAbolishedIn2024", "静岡県", "浜松市中区", std::nullopt},
        {"YokohamaWard", "神奈川県", "横浜市西区", 103},
        {"OsakaWard", "大阪府", "大阪市北区", 127},
        {"CityOfAnotherPrefecture", "大阪府", "千代田区", std::nullopt},
        {"NoPrefecture", "", "千代田区", std::nullopt},
        {"NoCity", "東京都", "", std::nullopt},
    };
    // The same town is found from 須惠町 and 須恵町, alone or after its district 糟屋郡; 浜松市中区 gives
    // nullopt while 浜松市中央区 gives 138.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store.CityCode(Sj(c.prefecture), Sj(c.city)), c.code) << c.prefecture << c.city;
    }
}

// Matches cities whose names start with the given text, so the partial 札幌市中 and the district alone
// 石狩郡 both find 北海道; a postal code in front means no name starts with the text, and the answer is
// "".
TEST(AreaCityStoreRealData, PrefectureOfCityIsAPrefixMatch) {
    AreaCityStore store(kRealDatabase);
    EXPECT_EQ(Utf8(store.PrefectureOfCity(Sj("大阪市北区"))), "大阪府");
    EXPECT_EQ(Utf8(store.PrefectureOfCity(Sj("札幌市中"))), "北海道");
    EXPECT_EQ(Utf8(store.PrefectureOfCity(Sj("石狩郡"))), "北海道");
    EXPECT_EQ(store.PrefectureOfCity(Sj("100-0001東京都千代田区")), "");
    EXPECT_EQ(store.PrefectureOfCity(Sj("架空市")), "");
}

// The vectors are compared in order, so codes must come back ascending: a designated city brings
// its wards (札幌市 gives 100 to 110), a shared name brings every namesake (泊村 gives 403 and 696),
// and a ward named whole brings only itself.
TEST(AreaCityStoreRealData, CityCodesWithinTakeNamesakesAndWards) {
    AreaCityStore store(kRealDatabase);
    EXPECT_EQ(store.CityCodesWithin(Sj("北海道"), Sj("泊村")), (std::vector<int>{403, 696}));
    EXPECT_EQ(store.CityCodesWithin(Sj("北海道"), Sj("札幌市")),
              (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
    EXPECT_EQ(store.CityCodesWithin(Sj("静岡県"), Sj("浜松市")), (std::vector<int>{130, 138, 139, 140}));
    EXPECT_EQ(store.CityCodesWithin(Sj("東京都"), Sj("千代田区")), (std::vector<int>{101}));
    EXPECT_EQ(store.CityCodesWithin(Sj("北海道"), Sj("千代田区")), std::vector<int>{});
    EXPECT_EQ(store.CityCodesWithin(Sj("神奈川県"), Sj("横浜市西区")), (std::vector<int>{103}));
}

// IsOpen is false right after construction, turns true with the first statement and stays true
// after a later one.
TEST(AreaCityStoreRealData, OpensOnFirstStatementAndStaysOpen) {
    AreaCityStore store(kRealDatabase);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.PrefectureCode(Sj("東京都")), 13);
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(store.CityCode(Sj("東京都"), Sj("千代田区")), 101);
    EXPECT_TRUE(store.IsOpen());
}

// The file does not exist when the store is built, so this passes only if construction leaves
// opening to the first statement.
TEST(AreaCityStoreFixture, FileMadeAfterConstructionIsFoundByFirstStatement) {
    const test::TemporaryFolder folder;
    const auto file = folder / "qrl_data.db";
    AreaCityStore store(file);
    WriteFixture(file, {{1, "北海道"}}, {});
    EXPECT_EQ(store.PrefectureCode(Sj("北海道")), 1);
}

// The store answers numbers; the site's form takes them with their zeros in front, as the table
// writes them.
TEST(AreaCityStoreFixture, FirstRowWinsAndKeysKeepAllDigits) {
    const test::TemporaryFolder folder;
    const auto file = folder / "qrl_data.db";
    // Trace: 甲県 appears under keys 7 and 13 and PrefectureCode gives 7, the first; 府中市 under 甲県
    // has codes 201 and 204 and CityCode gives 201; the prefix 府中 first matches a row of key 7, so
    // PrefectureOfCity names 甲県.
    WriteFixture(file,
                 {{7, "甲県"}, {100, "乙県"}, {13, "甲県"}},
                 {{7, "201", "府中市"},
                  {100, "202", "府中市"},
                  {100, "203", "府中町"},
                  {7, "204", "府中市"},
                  {7, "045", "東村"}});
    AreaCityStore store(file);
    EXPECT_EQ(Utf8(store.PrefectureOfCity(Sj("府中"))), "甲県");
    EXPECT_EQ(store.PrefectureCode(Sj("甲県")), 7);
    EXPECT_EQ(store.PrefectureCode(Sj("乙県")), 100);
    EXPECT_EQ(store.CityCode(Sj("甲県"), Sj("府中市")), 201);
    EXPECT_EQ(store.CityCode(Sj("乙県"), Sj("府中町")), 203);
    // The store answers the code as a number, so the row's "045" comes back as 45.
    EXPECT_EQ(store.CityCodesWithin(Sj("甲県"), Sj("東村")), std::vector<int>{45});

    const struct {
        const char* prefecture;
        const char* city;
        const char* prefectureCode;
        const char* cityCode;
    } formCodes[] = {
        {"甲県", "府中市", "07", "201"},
        {"乙県", "府中町", "100", "203"},
        {"甲県", "東村", "07", "045"},
        {"乙県", "東村", "100", ""},
    };
    // LookupAreaCode writes key 7 as "07" and key 100 as "100", and LookupCityCode writes the city
    // code as the table holds it, "045"; 東村 exists only under key 7, so 乙県 gets "".
    for (const auto& c : formCodes) {
        SCOPED_TRACE(std::string(c.prefecture) + c.city);
        RowFields row;
        row.RowPref = Sj(c.prefecture);
        row.RowCity = Sj(c.city);
        LookupAreaCode(row, store);
        EXPECT_EQ(row.RowCode, c.prefectureCode);
        LookupCityCode(row, store);
        EXPECT_EQ(row.RowCode, c.cityCode);
    }
}

// Names are values, never statement text: quotes cannot break a statement, and LIKE wildcards in a
// name match only themselves. Each row that a wrong escape would find comes before the right one.
TEST(AreaCityStoreFixture, NamesAreTakenLiterally) {
    const test::TemporaryFolder folder;
    const auto file = folder / "qrl_data.db";
    WriteFixture(file,
                 {{1, "甲県"}, {2, "乙県"}, {3, "丙'県"}},
                 {{1, "301", "A1B市"},
                  {2, "302", "A%B市"}, // % must not match any run
                  {1, "303", "CxD町"},
                  {2, "304", "C_D町"}, // _ must not match one character
                  {1, "305", "E%F村"},
                  {2, "306", "E\\F村"}, // \ must not escape the trailing %
                  {3, "307", "オブライエン'市"},
                  {1, "308", "表郷村"}}); // 表 ends in a 0x5C byte in cp932
    AreaCityStore store(file);
    const struct {
        const char* name;
        const char* city;
        const char* prefecture;
    } prefixes[] = {
        {"PercentIsLiteral", "A%", "乙県"},
        {"UnderscoreIsLiteral", "C_", "乙県"},
        {"BackslashIsLiteral", "E\\", "乙県"},
        {"PercentAloneMatchesNothing", "%", ""},
        {"UnderscoreAloneMatchesNothing", "_", ""},
        {"TrailByte5C", "表", "甲県"},
        {"Quote", "オブライエン'", "丙'県"},
        {"QuoteAloneMatchesNothing", "'", ""},
        {"InjectionMatchesNothing", "' OR '1'='1", ""},
    };
    // The expected prefecture tells which row matched: "A%" read as a wildcard would first hit
    // A1B市 under 甲県, while taken literally it reaches A%B市 under 乙県; likewise the 0x5C byte of 表
    // must not act as an escape, so 表 still finds 表郷村 under 甲県.
    for (const auto& c : prefixes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8(store.PrefectureOfCity(Sj(c.city))), c.prefecture) << c.city;
    }

    // A quote inside a prefecture name is found as written, and text that would widen a
    // statement's condition matches no prefecture.
    EXPECT_EQ(store.PrefectureCode(Sj("丙'県")), 3);
    EXPECT_EQ(store.PrefectureCode(Sj("甲県' OR '1'='1")), std::nullopt);
    EXPECT_EQ(store.CityCode(Sj("丙'県"), Sj("オブライエン'市")), 307);
    EXPECT_EQ(store.CityCode(Sj("乙県"), Sj("A%B市")), 302);
    EXPECT_EQ(store.CityCode(Sj("乙県"), Sj("A%")), std::nullopt); // whole names only
}

// Checked both in an existing folder and under a folder that does not exist: each lookup throws,
// IsOpen stays false and no file appears.
TEST(AreaCityStoreErrors, MissingFileIsAnErrorAndIsNotCreated) {
    const test::TemporaryFolder folder;
    for (const auto& file : {folder / "qrl_data.db", folder / "no-such-folder" / "qrl_data.db"}) {
        AreaCityStore store(file);
        EXPECT_THROW(store.PrefectureCode(Sj("東京都")), RefDbError);
        EXPECT_THROW(store.PrefectureOfCity(Sj("千代田区")), RefDbError);
        EXPECT_FALSE(store.IsOpen());
        EXPECT_FALSE(fs::exists(file));
    }
}

// Four files the store cannot use: plain text, the real database cut to its first 2048 bytes, a
// database with only an unrelated table, and a zero-byte file.
TEST(AreaCityStoreErrors, UnusableFilesAreErrorsNamingTheFile) {
    const test::TemporaryFolder folder;
    const auto garbage = folder / "garbage.db";
    std::ofstream(garbage) << "this is a text file, not a database\n";
    const auto truncated = folder / "truncated.db";
    fs::copy_file(kRealDatabase, truncated);
    fs::resize_file(truncated, 2048);
    const auto tableless = folder / "tableless.db";
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(tableless.c_str(), &raw), SQLITE_OK);
        const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
        ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE Other (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    const auto empty = folder / "empty.db";
    { std::ofstream create(empty); }

    for (const auto& file : {garbage, truncated, tableless, empty}) {
        const auto sizeBefore = fs::file_size(file);
        AreaCityStore store(file);
        // Two attempts per file: the second statement must fail the same way as the first, with
        // the path in the message, rather than find the store usable.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                store.CityCode(Sj("東京都"), Sj("千代田区"));
                ADD_FAILURE() << file << " gave no error";
            } catch (const RefDbError& error) {
                EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
            }
        }
        // An unchanged size shows the store wrote nothing to the file; for example, the zero-byte
        // file is not turned into an empty database.
        EXPECT_EQ(fs::file_size(file), sizeBefore) << file;
    }
}

} // namespace
} // namespace quorrel
