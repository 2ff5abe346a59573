/*
 * Turns one record of a bulk file into a BulkRow and formats corporate numbers back as text.
 * ReadBulkRow checks the sequence number and the corporate number first, and throws a format error
 * naming the source and the record's line when either is wrong. A removal row stops once its
 * number and flags are read. Every other row also gets its name, its address joined from three
 * fields with the offsets where each part starts, and its optional codes and successor.
 */
#include "offline/Corporation.h"

#include "offline/CheckDigit.h"

#include <charconv>

namespace quorrel {

namespace {

// The first character must be a digit because from_chars accepts a leading minus sign. The whole
// text must be consumed, so "12a" gives nullopt, as do empty text and a value that overflows
// Number.
template <typename Number> std::optional<Number> ReadDigits(std::string_view text) {
    Number value{};
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

[[noreturn]] void Fail(const BulkRecord& record, std::string_view source, const std::string& reason) {
    ThrowBulkFormatError(std::string(source), record.line, reason);
}

} // namespace

BulkRow ReadBulkRow(const BulkRecord& record, std::string_view source) {
    BulkRow row;
    const auto sequence = ReadDigits<std::int64_t>(record[kSequenceNumber]);
    if (!sequence)
        Fail(record,
             source,
             "the sequence number \"" + std::string(record[kSequenceNumber]) + "\" is not a number");
    row.sequence = *sequence;

    const std::string_view number = record[kCorporateNumber];
    if (!IsCorporateNumber(number))
        Fail(record,
             source,
             "the corporate number \"" + std::string(number) +
                 "\" is not 13 digits with a valid check digit");
    // This is dereferenced without a check because IsCorporateNumber has already accepted the
    // text.
    row.corporation.number = *ReadDigits<std::int64_t>(number);
    row.removal = record[kProcess] == "99";
    row.current = record[kLatest] == "1";
    // A removal keeps only its sequence, number and flags; every other field of the corporation
    // stays at its default.
    if (row.removal)
        return row;

    Corporation& corporation = row.corporation;
    corporation.name = record[kName];
    corporation.address.reserve(record[kPrefectureName].size() + record[kCityName].size() +
                                record[kStreetNumber].size());
    corporation.address.append(record[kPrefectureName])
        .append(record[kCityName])
        .append(record[kStreetNumber]);
    // These are byte offsets into address. A 9-byte prefecture and a 6-byte city give cityStart 9
    // and streetStart 15.
    corporation.cityStart = record[kPrefectureName].size();
    corporation.streetStart = corporation.cityStart + record[kCityName].size();
    corporation.outside = record[kAddressOutside];
    corporation.prefectureCode = ReadDigits<int>(record[kPrefectureCode]);
    corporation.cityCode = ReadDigits<int>(record[kCityCode]);
    corporation.closeDate = record[kCloseDate];
    // An empty or invalid successor number leaves successor as nullopt rather than failing the
    // row.
    if (IsCorporateNumber(record[kSuccessorCorporateNumber]))
        corporation.successor = ReadDigits<std::int64_t>(record[kSuccessorCorporateNumber]);
    corporation.hidden = record[kHihyoji] == "1";
    corporation.furigana = record[kFurigana];
    corporation.englishName = record[kEnglishName];
    return row;
}

// Left-pads with zeros to 13 characters, so 1234 becomes "0000000001234".
std::string FormatCorporateNumber(std::int64_t number) {
    std::string text = std::to_string(number);
    if (text.size() < 13)
        text.insert(0, 13 - text.size(), '0');
    return text;
}

} // namespace quorrel
