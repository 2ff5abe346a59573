#pragma once

// Small fictional bulk files in the register's exact format, for tests: lines of 30 fields, in UTF-8
// or cp932, as a bare CSV or zipped together with a signature file.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace quorrel::test {

// The check digit put in front of twelve digits.
std::string CorporateNumber(const std::string& base);

struct BulkLine {
    // The fields in the order of the members below, so that a table reads as the lines it stands for.
    BulkLine(int sequence, std::string number, std::string process = "01", std::string name = {},
             std::string prefecture = {}, std::string city = {}, std::string street = {},
             std::string prefectureCode = {}, std::string cityCode = {}, std::string outside = {},
             std::string closeDate = {}, std::string successor = {}, std::string latest = "1",
             std::string hihyoji = "0");

    int sequence = 1;
    std::string number;
    std::string process = "01";
    std::string name; // UTF-8
    std::string prefecture;
    std::string city;
    std::string street;
    std::string prefectureCode;
    std::string cityCode;
    std::string outside;
    std::string closeDate;
    std::string successor;
    std::string latest = "1";
    std::string hihyoji = "0";
    std::string englishName; // set after construction where a test needs them
    std::string furigana;

    // The line (UTF-8) with its CR LF: text fields quoted (a quote doubled), the rest bare.
    std::string Text() const;
};

std::string BulkText(const std::vector<BulkLine>& lines);

// count current corporations with distinct numbers (firstNumber and on, with their check digit) and
// names, in Tokyo's 千代田区: a register as large as a test needs.
std::vector<BulkLine> Corporations(int count, long long firstNumber = 1);

enum class Encoding { Utf8, Cp932 };
std::string Encoded(const std::string& utf8, Encoding encoding);

// A zip of the given entries (name, bytes), deflated; encrypted (ZipCrypto) with a passphrase.
void WriteZip(const std::filesystem::path& file,
              const std::vector<std::pair<std::string, std::string>>& entries,
              const std::string& passphrase = {});

// The bytes of a zip of no file at all: its end of central directory alone.
std::string EmptyZip();

// A zip as the register publishes it: NAME.csv and its signature NAME.asc, for a zip named NAME.zip.
void WriteBulkZip(const std::filesystem::path& file, const std::string& csvBytes);

// What a process killed while it applied a diff leaves behind: the index's journal (hot, as no
// process holds the index any more) and the index with some of its pages already changed: every
// corporation and the index's description deleted.
void LeaveAnInterruptedImport(const std::filesystem::path& indexFile);

} // namespace quorrel::test
