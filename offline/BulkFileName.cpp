/*
 * Reads the names of the register's bulk files and judges their dates. ParseBulkFileName
 * lowercases the name, requires .zip or .csv, and tells a diff file ("diff", a date, an optional
 * serial) from a full file (a two-digit prefecture, lowercase letters, "_all", a date). It only
 * checks that the date has eight digits. FaultOfDate and DateProblem judge the date against the
 * calendar, kFirstYear and today as TodayInJapan gives it, and DisplayDate formats dates for
 * messages.
 */
#include "offline/BulkFileName.h"

#include "base/PlainText.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace quorrel {

namespace {

namespace chrono = std::chrono;

// The register's first files are of 2015; no earlier date can be one of its.
constexpr int kFirstYear = 2015;
// The prefecture of a full file abroad.
constexpr int kAbroad = 99;

// The length must match exactly, so seven or nine digits fail.
bool Digits(std::string_view text, std::size_t count) {
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool LowerLetters(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Callers pass only checked digits, at most eight, which fit in an int.
int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// YYYYMMDD of eight digits as a calendar date; it may not be ok().
chrono::year_month_day CalendarDate(std::string_view date) {
    // A month of 13 or a day of 32 still builds a value; its ok() is false instead of failing
    // here.
    return chrono::year{Number(date.substr(0, 4))} /
           chrono::month{static_cast<unsigned>(Number(date.substr(4, 2)))} /
           chrono::day{static_cast<unsigned>(Number(date.substr(6, 2)))};
}

// "_20261130" or "_20261130_2": the date and an optional serial; nothing else may follow.
std::optional<std::string> DateAndSerial(std::string_view rest) {
    if (rest.size() < 9 || rest[0] != '_' || !Digits(rest.substr(1, 8), 8))
        return std::nullopt;
    const std::string_view serial = rest.substr(9);
    // A serial is "_" and at least one digit; a bare "_" or a letter refuses the name.
    if (!serial.empty() &&
        (serial[0] != '_' || serial.size() < 2 ||
         !std::all_of(serial.begin() + 1, serial.end(), [](char c) { return c >= '0' && c <= '9'; })))
        return std::nullopt;
    return std::string(rest.substr(1, 8));
}

} // namespace

std::optional<BulkFileName> ParseBulkFileName(std::string_view fileName) {
    // Lowercasing accepts DIFF... and .ZIP as well.
    const std::string name = AsciiLower(fileName);
    if (!name.ends_with(".zip") && !name.ends_with(".csv"))
        return std::nullopt;
    const std::string_view stem = std::string_view(name).substr(0, name.size() - 4);

    if (stem.starts_with("diff")) {
        if (const auto date = DateAndSerial(stem.substr(4)))
            return BulkFileName{BulkKind::Diff, *date, 0};
        return std::nullopt;
    }
    // {pp}_{romaji}_all_{date}
    if (stem.size() < 3 || !Digits(stem.substr(0, 2), 2) || stem[2] != '_')
        return std::nullopt;
    const int prefecture = Number(stem.substr(0, 2));
    // Accepts the codes 00 through 47, and 99.
    if (prefecture > 47 && prefecture != kAbroad)
        return std::nullopt;
    const std::size_t all = stem.find("_all", 3);
    // The text between the prefecture's "_" and the first "_all" must be one or more lowercase
    // letters, as "tokyo" in 13_tokyo_all_ followed by the date.
    if (all == std::string_view::npos || !LowerLetters(stem.substr(3, all - 3)))
        return std::nullopt;
    if (const auto date = DateAndSerial(stem.substr(all + 4)))
        return BulkFileName{BulkKind::Full, *date, prefecture};
    return std::nullopt;
}

DateFault FaultOfDate(std::string_view date, std::string_view today) {
    // A malformed date is caught first, so the later checks always read eight digits.
    if (!Digits(date, 8) || !CalendarDate(date).ok())
        return DateFault::NoDay;
    if (Number(date.substr(0, 4)) < kFirstYear)
        return DateFault::BeforeRegister;
    // With both written as eight digits, comparing the strings compares the dates.
    if (date > today)
        return DateFault::AfterToday;
    return DateFault::None;
}

std::string DateProblem(std::string_view date, std::string_view today) {
    switch (FaultOfDate(date, today)) {
    case DateFault::NoDay:
        return DisplayDate(date) + " is no day of the calendar";
    case DateFault::BeforeRegister:
        return DisplayDate(date) + " is before the register began (" + std::to_string(kFirstYear) + ")";
    case DateFault::AfterToday:
        return DisplayDate(date) + " is after today (" + DisplayDate(today) + ")";
    case DateFault::None:
        break;
    }
    return {};
}

std::string TodayInJapan() {
    // Japan keeps UTC+9 all year.
    const auto japan = chrono::floor<chrono::days>(chrono::system_clock::now() + chrono::hours(9));
    const chrono::year_month_day day{japan};
    const auto two = [](unsigned value) {
        // Pads to two digits: 7 gives "07".
        return std::string(value < 10 ? "0" : "") + std::to_string(value);
    };
    return std::to_string(static_cast<int>(day.year())) + two(static_cast<unsigned>(day.month())) +
           two(static_cast<unsigned>(day.day()));
}

std::string DisplayDate(std::string_view yyyymmdd) {
    // Text of another length is returned as it stands.
    if (yyyymmdd.size() != 8)
        return std::string(yyyymmdd);
    return std::string(yyyymmdd.substr(0, 4)) + "-" + std::string(yyyymmdd.substr(4, 2)) + "-" +
           std::string(yyyymmdd.substr(6, 2));
}

std::string DisplayDateWithWeekday(std::string_view yyyymmdd) {
    static constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (!Digits(yyyymmdd, 8) || !CalendarDate(yyyymmdd).ok())
        return DisplayDate(yyyymmdd);
    const chrono::weekday weekday{chrono::sys_days{CalendarDate(yyyymmdd)}};
    // c_encoding() is 0 for Sunday through 6 for Saturday, the order of kWeekdays.
    return DisplayDate(yyyymmdd) + " " + kWeekdays[weekday.c_encoding()];
}

} // namespace quorrel
