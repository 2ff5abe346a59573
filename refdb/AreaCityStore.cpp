#include "refdb/AreaCityStore.h"

#include "base/Cp932Text.h"
#include "refdb/SqliteDatabase.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

namespace quorrel {

namespace {

constexpr const char* kPrefectureOfCity =
    "SELECT T01_AREA.AreaName FROM T01_AREA INNER JOIN T02_CITY ON T01_AREA.AreaKey = T02_CITY.AreaKey "
    "WHERE T02_CITY.CityName Like ? ESCAPE '\\'";
// The same statement, for a city without ASCII letters (the only ones LIKE folds): its matches are
// exactly the names between the city's and the city's followed by the highest character, which the
// name index finds without reading the whole table; sorted back into the table's order, so that the
// first row is the one the statement above returns first.
constexpr const char* kPrefectureOfCityInRange =
    "SELECT T01_AREA.AreaName FROM T01_AREA INNER JOIN T02_CITY ON T01_AREA.AreaKey = T02_CITY.AreaKey "
    "WHERE T02_CITY.CityName >= ?2 AND T02_CITY.CityName < ?2 || ?3 AND T02_CITY.CityName Like ?1 ESCAPE "
    "'\\' "
    "ORDER BY +T02_CITY.rowid";
constexpr const char* kHighestCharacter = "\xF4\x8F\xBF\xBF"; // U+10FFFF in UTF-8
constexpr const char* kPrefectureCode = "SELECT AreaKey FROM T01_AREA WHERE AreaName = ?";
constexpr const char* kCityCode =
    "SELECT T02_CITY.CityCode, T01_AREA.AreaName, T02_CITY.CityName FROM T02_CITY INNER JOIN T01_AREA ON "
    "T02_CITY.AreaKey = T01_AREA.AreaKey WHERE ((T01_AREA.AreaName = ?) AND (T02_CITY.CityName = ?))";
// The city's own rows, and for a city the names that begin with its name and end in 区: those lie
// between the city's name and the name followed by the highest character, in the byte order of the
// name index.
constexpr const char* kCityCodesWithin =
    "SELECT DISTINCT T02_CITY.CityCode FROM T02_CITY INNER JOIN T01_AREA ON T02_CITY.AreaKey = "
    "T01_AREA.AreaKey "
    "WHERE T01_AREA.AreaName = ?1 AND (T02_CITY.CityName = ?2 OR (?2 LIKE '%市' AND T02_CITY.CityName > ?2 "
    "AND T02_CITY.CityName < ?2 || ?3 AND substr(T02_CITY.CityName, -1) = '区')) ORDER BY T02_CITY.CityCode";

// The name as a LIKE prefix: its own % and _ (and the escape character) match only themselves.
// Done on the UTF-8 form, where a backslash byte is always a backslash (in cp932 it can be the
// second byte of a character).
std::string LikePrefixPattern(std::string_view utf8) {
    std::string pattern;
    pattern.reserve(utf8.size() + 1);
    for (const char c : utf8) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

// A code as a number: an AreaKey as stored, a CityCode from its digits; none when it is no number
// an int holds (no table made by make_refdb has one).
std::optional<int> AreaKeyOf(std::int64_t key) {
    if (key < std::numeric_limits<int>::min() || key > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(key);
}

std::optional<int> CityCodeOf(std::string_view digits) {
    int code = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return code;
}

RefDbError DatabaseProblem(const std::filesystem::path& file, const char* what, const SqliteError& failure) {
    return RefDbError("The reference database \"" + file.string() + "\" " + what + ": " + failure.what() +
                          ". Reinstall the program or rebuild db/qrl_data.db.",
                      SqliteFailure(file, failure));
}

} // namespace

namespace {

// Answers once read, by what was asked. The tables never change while the program runs, so an answer
// holds for good; and a list names the same few hundred cities again and again, which an offline
// run would otherwise ask the file for at every row. Bounded, for lists of odd addresses.
template <typename Value> class Remembered {
public:
    template <typename Read> Value Get(const std::string& key, Read read) {
        if (const auto found = answers_.find(key); found != answers_.end())
            return found->second;
        if (answers_.size() >= kMostAnswers)
            answers_.clear();
        return answers_.emplace(key, read()).first->second;
    }

private:
    static constexpr std::size_t kMostAnswers = 4096;
    std::unordered_map<std::string, Value> answers_;
};

std::string PairKey(std::string_view prefecture, std::string_view city) {
    std::string key(prefecture);
    key += '\0'; // no list text holds a NUL byte: it ends the list
    key.append(city);
    return key;
}

} // namespace

struct AreaCityStore::Connection {
    // Read-only: a missing file is an error here and is never created.
    explicit Connection(const std::filesystem::path& file) try
        : database(file, SqliteDatabase::Mode::ReadOnly) {
    } catch (const SqliteError& failure) {
        throw DatabaseProblem(file, "cannot be opened", failure);
    }
    SqliteDatabase database;
    Remembered<std::string> prefectureOfCity;
    Remembered<std::optional<int>> prefectureCode;
    Remembered<std::optional<int>> cityCode;
    Remembered<std::vector<int>> cityCodesWithin;
};

AreaCityStore::AreaCityStore(std::filesystem::path databaseFile) : file_(std::move(databaseFile)) {}

AreaCityStore::~AreaCityStore() = default;

bool AreaCityStore::IsOpen() const {
    return connection_ != nullptr;
}

namespace {

// Runs the statements of one answer; a failure of SQLite names the file.
template <typename Answer> auto ReadOrFail(const std::filesystem::path& file, Answer answer) {
    try {
        return answer();
    } catch (const SqliteError& failure) {
        throw DatabaseProblem(file, "cannot be read", failure);
    }
}

} // namespace

// The connection opens with the first statement and stays open for the life of the store; a
// failed open leaves it closed, so the next statement tries again.
AreaCityStore::Connection& AreaCityStore::Connected() {
    if (!connection_)
        connection_ = std::make_unique<Connection>(file_);
    return *connection_;
}

std::string AreaCityStore::PrefectureOfCity(std::string_view city) {
    Connection& connection = Connected();
    return connection.prefectureOfCity.Get(std::string(city), [&] {
        return ReadOrFail(file_, [&] {
            const std::string name = cp932::ToUtf8(city);
            const bool asciiLetters = std::any_of(
                name.begin(), name.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
            auto query =
                connection.database.Prepare(asciiLetters ? kPrefectureOfCity : kPrefectureOfCityInRange);
            query.Bind(1, LikePrefixPattern(name));
            if (!asciiLetters)
                query.Bind(2, name).Bind(3, kHighestCharacter);
            return query.Step() ? cp932::FromUtf8(query.Text(0)) : std::string();
        });
    });
}

std::optional<int> AreaCityStore::PrefectureCode(std::string_view prefecture) {
    Connection& connection = Connected();
    return connection.prefectureCode.Get(std::string(prefecture), [&] {
        return ReadOrFail(file_, [&] {
            auto query = connection.database.Prepare(kPrefectureCode);
            query.Bind(1, cp932::ToUtf8(prefecture));
            return query.Step() ? AreaKeyOf(query.Integer(0)) : std::nullopt;
        });
    });
}

std::optional<int> AreaCityStore::CityCode(std::string_view prefecture, std::string_view city) {
    Connection& connection = Connected();
    return connection.cityCode.Get(PairKey(prefecture, city), [&] {
        return ReadOrFail(file_, [&] {
            auto query = connection.database.Prepare(kCityCode);
            query.Bind(1, cp932::ToUtf8(prefecture)).Bind(2, cp932::ToUtf8(city));
            return query.Step() ? CityCodeOf(query.Text(0)) : std::nullopt;
        });
    });
}

std::vector<int> AreaCityStore::CityCodesWithin(std::string_view prefecture, std::string_view city) {
    Connection& connection = Connected();
    return connection.cityCodesWithin.Get(PairKey(prefecture, city), [&] {
        return ReadOrFail(file_, [&] {
            std::vector<int> codes;
            auto query = connection.database.Prepare(kCityCodesWithin);
            query.Bind(1, cp932::ToUtf8(prefecture)).Bind(2, cp932::ToUtf8(city)).Bind(3, kHighestCharacter);
            while (query.Step()) {
                if (const auto code = CityCodeOf(query.Text(0)))
                    codes.push_back(*code);
            }
            return codes;
        });
    });
}

std::vector<AreaCityStore::NamedCode> AreaCityStore::Prefectures() {
    Connection& connection = Connected();
    return ReadOrFail(file_, [&] {
        std::vector<NamedCode> prefectures;
        auto query = connection.database.Prepare("SELECT AreaKey, AreaName FROM T01_AREA ORDER BY rowid");
        while (query.Step()) {
            if (const auto code = AreaKeyOf(query.Integer(0)))
                prefectures.push_back({*code, 0, query.Text(1)});
        }
        return prefectures;
    });
}

std::vector<AreaCityStore::NamedCode> AreaCityStore::Cities() {
    Connection& connection = Connected();
    return ReadOrFail(file_, [&] {
        std::vector<NamedCode> cities;
        auto query =
            connection.database.Prepare("SELECT AreaKey, CityCode, CityName FROM T02_CITY ORDER BY rowid");
        while (query.Step()) {
            const auto prefecture = AreaKeyOf(query.Integer(0));
            const auto city = CityCodeOf(query.Text(1));
            if (prefecture && city)
                cities.push_back({*prefecture, *city, query.Text(2)});
        }
        return cities;
    });
}

} // namespace quorrel
