#pragma once

// Prefecture and city codes from db/qrl_data.db (tables T01_AREA and T02_CITY). The file is opened
// read-only by the first statement, not before, and stays open. Names are cp932 and cross into
// SQLite as UTF-8; values are bound, never spliced into the statement text. Codes come back as
// numbers: the table's CityCode, three digits as text, is read as the number it writes.

#include "base/Failure.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

class RefDbError : public CausedError {
public:
    using CausedError::CausedError;
};

class AreaCityStore {
public:
    explicit AreaCityStore(std::filesystem::path databaseFile);
    ~AreaCityStore();
    AreaCityStore(const AreaCityStore&) = delete;
    AreaCityStore& operator=(const AreaCityStore&) = delete;

    // AreaName of the first prefecture with a city whose name begins with city; empty when none.
    std::string PrefectureOfCity(std::string_view city);
    // AreaKey of the prefecture; none when unknown.
    std::optional<int> PrefectureCode(std::string_view prefecture);
    // CityCode of the city in the prefecture; none when unknown.
    std::optional<int> CityCode(std::string_view prefecture, std::string_view city);
    // Every CityCode the name can stand for in the prefecture: of each municipality of that name (北海道
    // has two 泊村) and, for a designated city (札幌市), of each of its wards (札幌市中央区, ...).
    // Ascending; none when the name is unknown.
    std::vector<int> CityCodesWithin(std::string_view prefecture, std::string_view city);

    // Every prefecture and every city of the tables (AreaKey, CityCode as a number, the name in
    // UTF-8), in the tables' order; for reading addresses offline.
    struct NamedCode {
        int prefectureCode = 0;
        int cityCode = 0; // 0 for a prefecture
        std::string name;
    };
    std::vector<NamedCode> Prefectures();
    std::vector<NamedCode> Cities();

    bool IsOpen() const;

private:
    struct Connection;
    Connection& Connected(); // opens the file on first use
    std::filesystem::path file_;
    std::unique_ptr<Connection> connection_;
};

} // namespace quorrel
