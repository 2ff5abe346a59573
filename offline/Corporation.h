#pragma once

// One corporation as the local index holds it, and one line of a bulk file as the index takes it.

#include "offline/BulkCsv.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

struct Corporation {
    std::int64_t number = 0; // 13 digits; the first is never 0
    std::string name;        // trade name as registered, UTF-8
    std::string address;     // prefecture + city + street, UTF-8; empty abroad
    // Where the city's name and the street begin in address (bytes): the prefecture's name is
    // address[0, cityStart), the city's name address[cityStart, streetStart), the street the rest.
    std::size_t cityStart = 0;
    std::size_t streetStart = 0;
    std::string outside; // address abroad, UTF-8
    std::optional<int> prefectureCode;
    std::optional<int> cityCode; // 3 digits, without the prefecture
    std::string closeDate;       // YYYY-MM-DD; empty while open
    std::optional<std::int64_t> successor;
    bool hidden = false; // hihyoji = 1: left out of searches by name
    // Read from a bulk file for the keys the search finds a corporation by; the index keeps only
    // their keys, and a corporation read back from it has them empty.
    std::string furigana;    // the reading, full-width katakana, often empty
    std::string englishName; // often empty
};

struct BulkRow {
    std::int64_t sequence = 0;
    bool current = false; // latest = 1: the corporation's state after the file
    bool removal = false; // process 99: the number is withdrawn
    Corporation corporation;
};

// Reads the fields the index uses. Throws BulkFormatError, naming source and the record's line, for
// a sequence number that is not a number or a corporate number that is not 13 digits with its check
// digit.
BulkRow ReadBulkRow(const BulkRecord& record, std::string_view source);

// The number as its 13 digits.
std::string FormatCorporateNumber(std::int64_t number);

} // namespace quorrel
