#pragma once

// Reads the CSV of a bulk file as it streams in: 30 fields a line, text fields in double quotes (a
// quote inside doubled), CR LF line ends. Shift_JIS (JIS X 0208, read as cp932) and UTF-8 (a
// byte-order mark is skipped) are told apart by content: the first line holding a non-ASCII byte
// decides, and every later line must then decode strictly in the same encoding. A control character
// in a field (a NUL byte, a line break inside quotes) is never in a register's file: the file is
// refused. Fields are handed over in UTF-8.

#include "offline/ImportProblem.h"

#include <array>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

// A bulk file that is not in the register's format (LineInvalid); the message names the file and
// the line.
class BulkFormatError : public ImportError {
public:
    using ImportError::ImportError;
};

// The error of a line that is not in the register's format: source as messages name it (the file,
// and the .csv inside a zip), reason in English; problem one of the Line... problems.
[[noreturn]] void ThrowBulkFormatError(const std::string& source, std::size_t line, const std::string& reason,
                                       ImportProblem problem = ImportProblem::LineInvalid);

// Positions of the fields the index uses (0-based; the register's own numbering starts at 1).
enum BulkField : std::size_t {
    kSequenceNumber = 0,
    kCorporateNumber = 1,
    kProcess = 2,
    kName = 6,
    kPrefectureName = 9,
    kCityName = 10,
    kStreetNumber = 11,
    kPrefectureCode = 13,
    kCityCode = 14,
    kAddressOutside = 16,
    kCloseDate = 18,
    kSuccessorCorporateNumber = 20,
    kLatest = 23,
    kEnglishName = 24,
    kFurigana = 28,
    kHihyoji = 29,
};
inline constexpr std::size_t kBulkFieldCount = 30;

struct BulkRecord {
    std::size_t line = 0; // line of the file where the record starts, from 1
    std::array<std::string_view, kBulkFieldCount> fields;
    std::string_view operator[](BulkField field) const { return fields[field]; }
};

class BulkCsvReader {
public:
    enum class Encoding { Undecided, Utf8, Cp932 };
    // Valid only during the call: the views point into the reader's buffers.
    using RecordHandler = std::function<void(const BulkRecord&)>;

    // sourceName starts every error message ("00_zenkoku_all_20261130.zip: 00_zenkoku_all_20261130.csv").
    BulkCsvReader(std::string sourceName, RecordHandler handler);

    // Bytes as they arrive, in any pieces. Throws BulkFormatError.
    void Feed(std::string_view bytes);
    // The end of the file: a last line without its line end still counts. Throws BulkFormatError.
    void Finish();

    Encoding FileEncoding() const { return encoding_; }
    std::size_t Records() const { return records_; }

private:
    // Skips a byte-order mark at the start, then hands over every complete record.
    void Parse(bool atEnd);
    // Parses the record at pending_[start...]; false when it is not complete yet (and atEnd is false).
    bool ParseRecord(std::size_t start, bool atEnd, std::size_t& next);
    // Checks the record's bytes, decodes it into UTF-8 and hands it to the handler.
    void HandOver(std::size_t line);
    bool IsShiftJis(std::string_view all);
    [[noreturn]] void Fail(std::size_t line, const std::string& reason,
                           ImportProblem problem = ImportProblem::LineInvalid) const;
    // The control character at text_[position...], named with its field.
    [[noreturn]] void FailControl(std::size_t line, std::size_t position, std::size_t length) const;

    std::string sourceName_;
    RecordHandler handler_;
    Encoding encoding_ = Encoding::Undecided;
    bool started_ = false;
    std::string pending_;
    std::size_t line_ = 1;
    std::size_t records_ = 0;
    std::string text_; // the fields of the record in progress, unquoted
    std::vector<std::pair<std::size_t, std::size_t>> bounds_;
    std::string converted_;
    BulkRecord record_;
};

} // namespace quorrel
