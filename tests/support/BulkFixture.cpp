/*
 * Builds fictional bulk register files for tests. Corporations fills BulkLine records with
 * check-digit numbers, and BulkLine::Text and BulkText join them into CSV lines. Encoded can turn
 * that UTF-8 text into cp932, and WriteZip or WriteBulkZip package the bytes with libarchive.
 * LeaveAnInterruptedImport works on an existing index instead: it ends a child process in the
 * middle of a write transaction.
 */
#include "tests/support/BulkFixture.h"

#include "base/Cp932Text.h"
#include "refdb/SqliteDatabase.h"

#include <archive.h>
#include <archive_entry.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace quorrel::test {

namespace {

// An empty text gives an empty field without quotes; any other text is wrapped in quotes with each
// quote doubled, so a"b becomes "a""b".
std::string Quoted(const std::string& text) {
    if (text.empty())
        return {};
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

// The digits are weighted from the right, 1 at odd positions and 2 at even ones, and the check
// digit is 9 minus the sum modulo 9, so it lies between 1 and 9. For 000000000001 only position 1
// holds a 1, the sum is 1, and the result is 8000000000001. base needs at least twelve characters,
// all digits.
std::string CorporateNumber(const std::string& base) {
    int sum = 0;
    for (std::size_t position = 1; position <= 12; ++position) {
        const int digit = base[12 - position] - '0';
        sum += position % 2 == 1 ? digit : 2 * digit;
    }
    return std::to_string(9 - sum % 9) + base;
}

std::vector<BulkLine> Corporations(int count, long long firstNumber) {
    std::vector<BulkLine> lines;
    for (int i = 0; i < count; ++i) {
        // Thirteen bytes hold twelve zero-padded digits and the terminating null, so firstNumber +
        // count - 1 has to stay within twelve digits.
        char base[13];
        std::snprintf(base, sizeof base, "%012lld", firstNumber + i);
        lines.emplace_back(i + 1,
                           CorporateNumber(base),
                           "01",
                           "株式会社テスト商事" + std::to_string(i),
                           "東京都",
                           "千代田区",
                           "丸の内１丁目" + std::to_string(i) + "番",
                           "13",
                           "101");
    }
    return lines;
}

BulkLine::BulkLine(int sequence, std::string number, std::string process, std::string name,
                   std::string prefecture, std::string city, std::string street, std::string prefectureCode,
                   std::string cityCode, std::string outside, std::string closeDate, std::string successor,
                   std::string latest, std::string hihyoji)
    : sequence(sequence), number(std::move(number)), process(std::move(process)), name(std::move(name)),
      prefecture(std::move(prefecture)), city(std::move(city)), street(std::move(street)),
      prefectureCode(std::move(prefectureCode)), cityCode(std::move(cityCode)), outside(std::move(outside)),
      closeDate(std::move(closeDate)), successor(std::move(successor)), latest(std::move(latest)),
      hihyoji(std::move(hihyoji)) {}

std::string BulkLine::Text() const {
    // A close date also fills the field after it with 01; without one, both stay empty.
    const bool closed = !closeDate.empty();
    // The thirty fields in register order. Text fields that are not set stay empty rather than
    // quoted, and a process of 99 leaves one more field blank.
    const std::vector<std::string> fields = {
        std::to_string(sequence),
        number,
        process,
        "0",
        "2026-11-30",
        "2026-11-30",
        Quoted(name),
        "",
        process == "99" ? "" : "301",
        Quoted(prefecture),
        Quoted(city),
        Quoted(street),
        "",
        prefectureCode,
        cityCode,
        prefecture.empty() ? "" : "1000001",
        Quoted(outside),
        "",
        closeDate,
        closed ? "01" : "",
        successor,
        "",
        "2015-10-05",
        latest,
        Quoted(englishName),
        "",
        "",
        "",
        Quoted(furigana),
        hihyoji,
    };
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += ',';
        text += fields[i];
    }
    text += "\r\n";
    return text;
}

std::string BulkText(const std::vector<BulkLine>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line.Text();
    return text;
}

std::string Encoded(const std::string& utf8, Encoding encoding) {
    return encoding == Encoding::Cp932 ? cp932::FromUtf8(utf8) : utf8;
}

std::string EmptyZip() {
    // The four-byte signature and eighteen zero bytes make up the 22-byte end record, with every
    // count, size and offset zero.
    return std::string("PK\x05\x06", 4) + std::string(18, '\0');
}

void WriteZip(const std::filesystem::path& file,
              const std::vector<std::pair<std::string, std::string>>& entries,
              const std::string& passphrase) {
    const std::unique_ptr<archive, int (*)(archive*)> zip(archive_write_new(), archive_write_free);
    const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                         archive_entry_free);
    // Encryption and the passphrase are set only for a non-empty passphrase, and both before the
    // file is opened.
    if (archive_write_set_format_zip(zip.get()) != ARCHIVE_OK ||
        (!passphrase.empty() &&
         (archive_write_set_options(zip.get(), "zip:encryption=zipcrypt") != ARCHIVE_OK ||
          archive_write_set_passphrase(zip.get(), passphrase.c_str()) != ARCHIVE_OK)) ||
        archive_write_open_filename(zip.get(), file.c_str()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(zip.get()));
    for (const auto& [name, bytes] : entries) {
        // One entry object serves every file, so it is cleared first to drop the previous name and
        // size.
        archive_entry_clear(entry.get());
        archive_entry_set_pathname(entry.get(), name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(bytes.size()));
        if (archive_write_header(zip.get(), entry.get()) != ARCHIVE_OK ||
            archive_write_data(zip.get(), bytes.data(), bytes.size()) !=
                static_cast<la_ssize_t>(bytes.size()))
            throw std::runtime_error(archive_error_string(zip.get()));
    }
    if (archive_write_close(zip.get()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(zip.get()));
}

void WriteBulkZip(const std::filesystem::path& file, const std::string& csvBytes) {
    const std::string stem = file.stem().string();
    // For out/R.zip the entries are R.csv, holding the given bytes, and R.asc, holding only the
    // first line of a signature.
    WriteZip(file, {{stem + ".csv", csvBytes}, {stem + ".asc", "-----BEGIN PGP SIGNATURE-----\n"}});
}

void LeaveAnInterruptedImport(const std::filesystem::path& indexFile) {
    const pid_t child = ::fork();
    if (child == 0) {
        // A page cache of one page writes the changed pages to the file at once.
        SqliteDatabase database(indexFile, SqliteDatabase::Mode::ReadWrite);
        // The child ends with _exit, which runs no destructors, so database is never closed and
        // this transaction's journal stays on disk.
        database.Execute(
            "PRAGMA cache_size = 1; BEGIN IMMEDIATE; DELETE FROM corporation; DELETE FROM meta;");
        ::_exit(0); // neither commit nor roll back
    }
    int status = 0;
    // The parent accepts only a normal exit with code 0 and a journal file beside the index; a
    // failed fork or anything else throws.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || !std::filesystem::exists(indexFile.string() + "-journal"))
        throw std::runtime_error("no interrupted import could be left in " + indexFile.string());
}

} // namespace quorrel::test
