#pragma once

// What the name of a bulk file says: full or diff, its date, and of a full file its prefecture. The
// register publishes
//   {pp}_{romaji}_all_{YYYYMMDD}[_{n}].zip   a full file (00 nationwide, 01-47 a prefecture, 99 abroad)
//   diff_{YYYYMMDD}.zip                      one day's changes, nationwide
// and names the .csv inside alike.

#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

enum class BulkKind { Full, Diff };

struct BulkFileName {
    BulkKind kind = BulkKind::Full;
    std::string date;   // YYYYMMDD as the name writes it; DateProblem tells whether it can be
    int prefecture = 0; // of a full file: 0 nationwide, 1-47, 99 abroad
};

// Reads a file name (no folder) ending in .zip or .csv (any letter case); nothing when it is not
// named as the register names its files.
std::optional<BulkFileName> ParseBulkFileName(std::string_view fileName);

// Why a bulk file cannot be of this date (YYYYMMDD): it is no day of the calendar, it is before the
// register began (2015), or it is after today (YYYYMMDD).
enum class DateFault { None, NoDay, BeforeRegister, AfterToday };
DateFault FaultOfDate(std::string_view date, std::string_view today);
// The same in words ("2027-02-30 is no day of the calendar"); empty when the date can be.
std::string DateProblem(std::string_view date, std::string_view today);

// Today in Japan, whose days the register's files are named after: YYYYMMDD.
std::string TodayInJapan();

// "20261130" -> "2026-11-30".
std::string DisplayDate(std::string_view yyyymmdd);

// "2026-12-04 Fri".
std::string DisplayDateWithWeekday(std::string_view yyyymmdd);

} // namespace quorrel
