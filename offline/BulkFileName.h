#pragma once

// What the name of a bulk file says: full or diff, and its date. The register publishes
//   {pp}_{romaji}_all_{YYYYMMDD}[_{n}].zip   a full file (00 nationwide, 01-47 a prefecture, 99 abroad)
//   diff_{YYYYMMDD}.zip                      one day's changes
// and names the .csv inside alike.

#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

enum class BulkKind { Full, Diff };

struct BulkFileName {
    BulkKind kind = BulkKind::Full;
    std::string date; // YYYYMMDD
};

// Reads a file name (no folder) ending in .zip or .csv (any letter case); nothing when it is not
// named as the register names its files.
std::optional<BulkFileName> ParseBulkFileName(std::string_view fileName);

// "20261130" -> "2026-11-30".
std::string DisplayDate(std::string_view yyyymmdd);

} // namespace quorrel
