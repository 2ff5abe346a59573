#include "offline/BulkFileName.h"

#include "base/PlainText.h"

#include <algorithm>

namespace quorrel {

namespace {

bool Digits(std::string_view text, std::size_t count) {
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool LowerLetters(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// A calendar date in the register's range; the day is checked against 31 only.
bool PlausibleDate(std::string_view date) {
    const int year = std::stoi(std::string(date.substr(0, 4)));
    const int month = std::stoi(std::string(date.substr(4, 2)));
    const int day = std::stoi(std::string(date.substr(6, 2)));
    return year >= 2015 && year <= 2999 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// "_20261130" or "_20261130_2": the date and an optional serial; nothing else may follow.
std::optional<std::string> DateAndSerial(std::string_view rest) {
    if (rest.size() < 9 || rest[0] != '_' || !Digits(rest.substr(1, 8), 8) ||
        !PlausibleDate(rest.substr(1, 8)))
        return std::nullopt;
    const std::string_view serial = rest.substr(9);
    if (!serial.empty() &&
        (serial[0] != '_' || serial.size() < 2 ||
         !std::all_of(serial.begin() + 1, serial.end(), [](char c) { return c >= '0' && c <= '9'; })))
        return std::nullopt;
    return std::string(rest.substr(1, 8));
}

} // namespace

std::optional<BulkFileName> ParseBulkFileName(std::string_view fileName) {
    const std::string name = AsciiLower(fileName);
    if (!name.ends_with(".zip") && !name.ends_with(".csv"))
        return std::nullopt;
    const std::string_view stem = std::string_view(name).substr(0, name.size() - 4);

    if (stem.starts_with("diff")) {
        if (const auto date = DateAndSerial(stem.substr(4)))
            return BulkFileName{BulkKind::Diff, *date};
        return std::nullopt;
    }
    // {pp}_{romaji}_all_{date}
    if (stem.size() < 3 || !Digits(stem.substr(0, 2), 2) || stem[2] != '_')
        return std::nullopt;
    const std::size_t all = stem.find("_all", 3);
    if (all == std::string_view::npos || !LowerLetters(stem.substr(3, all - 3)))
        return std::nullopt;
    if (const auto date = DateAndSerial(stem.substr(all + 4)))
        return BulkFileName{BulkKind::Full, *date};
    return std::nullopt;
}

std::string DisplayDate(std::string_view yyyymmdd) {
    if (yyyymmdd.size() != 8)
        return std::string(yyyymmdd);
    return std::string(yyyymmdd.substr(0, 4)) + "-" + std::string(yyyymmdd.substr(4, 2)) + "-" +
           std::string(yyyymmdd.substr(6, 2));
}

} // namespace quorrel
