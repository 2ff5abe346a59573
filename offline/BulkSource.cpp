/*
 * Streams the bytes of one bulk file, a zip or a plain CSV, to a BulkSourceSink, and turns every
 * read or archive failure into a BulkSourceError carrying an ImportProblem. The file's first four
 * bytes, not its extension, decide whether it is read as a zip. For each CSV the sink sees
 * BeginCsv, then Bytes and Progress calls in turn, then EndCsv; a zip ends with one more
 * Progress(total, total). CsvNamesInZip opens the same archive but reads only entry headers, never
 * the data.
 */
#include "offline/BulkSource.h"

#include "base/PlainText.h"
#include "base/SystemFile.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace quorrel {

namespace {

// Each plain-file read hands the sink at most this many bytes (1 MiB).
constexpr std::size_t kBlockSize = 1 << 20;

struct ArchiveCloser {
    // The unique_ptr frees the archive on every path out, including the throws.
    void operator()(archive* handle) const { archive_read_free(handle); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveCloser>;

FileDescriptor OpenForReading(const std::filesystem::path& file) {
    return FileDescriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
}

// Case-insensitive suffix test: "A.CSV" and even ".csv" pass, "data.csv.txt" and "csv" fail.
bool IsCsvName(std::string_view name) {
    return name.size() >= 4 && AsciiLower(name.substr(name.size() - 4)) == ".csv";
}

// Prefers the UTF-8 name; an entry with no name at all gets an empty string, which IsCsvName
// rejects, so it is skipped.
std::string EntryName(archive_entry* entry) {
    if (const char* name = archive_entry_pathname_utf8(entry))
        return name;
    if (const char* name = archive_entry_pathname(entry))
        return name;
    return {};
}

// libarchive may give no error text, so both the message and the detail fall back.
[[noreturn]] void ThrowDamaged(const std::filesystem::path& file, archive* handle) {
    const char* reason = archive_error_string(handle);
    throw BulkSourceError(
        QuotedPath(file) +
            " is not a complete zip file (cut short or damaged): " + (reason ? reason : "unknown error"),
        {ImportProblem::ZipDamaged, {FailureCause::Other, file, reason ? reason : ""}, 0, {}, {}});
}

[[noreturn]] void ThrowUnreadable(const std::filesystem::path& file, int error) {
    throw BulkSourceError(QuotedPath(file) + " cannot be read: " + SystemReason(error) + ".",
                          {ImportProblem::FileUnreadable, SystemFailure(file, error), 0, {}, {}});
}

// The first four bytes of the file; fewer when it is shorter or cannot be read.
std::string FileStart(const std::filesystem::path& file) {
    const FileDescriptor descriptor = OpenForReading(file);
    char start[4] = {};
    // A failed open or a failed read (-1) both yield an empty string rather than an error.
    const ssize_t got = descriptor.IsOpen() ? ::read(descriptor.Get(), start, sizeof start) : 0;
    return std::string(start, got > 0 ? static_cast<std::size_t>(got) : 0);
}

// An archive of no entry is only its end record, which libarchive does not take for a zip.
bool IsEmptyZip(const std::filesystem::path& file) {
    return FileStart(file) == std::string("PK\x05\x06", 4);
}

// The zip's central directory is read first, so a file cut short anywhere is noticed before any
// of it is used.
ArchiveHandle OpenZip(const std::filesystem::path& file) {
    // Tested before libarchive so such a file is reported as ZipEmpty rather than ZipDamaged.
    if (IsEmptyZip(file))
        throw BulkSourceError(QuotedPath(file) + " is an empty zip file: it holds no file at all.",
                              ProblemOf(ImportProblem::ZipEmpty, file));
    ArchiveHandle handle(archive_read_new());
    if (!handle)
        throw std::bad_alloc();
    archive_read_support_format_zip_seekable(handle.get());
    // 1 << 16 is the 64 KiB block libarchive reads the file in.
    if (archive_read_open_filename(handle.get(), file.c_str(), 1 << 16) != ARCHIVE_OK)
        ThrowDamaged(file, handle.get());
    return handle;
}

// The next entry; false at the end of the archive.
bool NextEntry(const std::filesystem::path& file, archive* handle, archive_entry*& entry) {
    const int rc = archive_read_next_header(handle, &entry);
    if (rc == ARCHIVE_EOF)
        return false;
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) // a warning here concerns names or attributes only
        ThrowDamaged(file, handle);
    return true;
}

void ReadZip(const std::filesystem::path& file, BulkSourceSink& sink) {
    std::error_code error;
    // The error is ignored; on failure std::filesystem::file_size returns the all-ones value, and
    // progress is measured against that.
    const std::uint64_t total = std::filesystem::file_size(file, error);
    ArchiveHandle handle = OpenZip(file);
    archive_entry* entry = nullptr;
    bool anyCsv = false;
    while (NextEntry(file, handle.get(), entry)) {
        const std::string name = EntryName(entry);
        if (!IsCsvName(name)) {
            if (archive_read_data_skip(handle.get()) != ARCHIVE_OK)
                ThrowDamaged(file, handle.get());
            continue;
        }
        anyCsv = true;
        // Only CSV entries are checked; an encrypted entry of any other name is skipped without
        // complaint.
        if (archive_entry_is_encrypted(entry))
            throw BulkSourceError(
                QuotedPath(file) + ": " + name +
                    " is encrypted (it needs a password); the register's zips are not, so this "
                    "is not one as published.",
                ProblemOf(ImportProblem::ZipEncrypted, file));
        sink.BeginCsv(name);
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        int rc = ARCHIVE_OK;
        while ((rc = archive_read_data_block(handle.get(), &block, &size, &offset)) == ARCHIVE_OK) {
            sink.Bytes(std::string_view(static_cast<const char*>(block), size));
            // Progress counts raw file bytes consumed (filter -1), not decompressed bytes, so it
            // is comparable with the file size.
            sink.Progress(static_cast<std::uint64_t>(archive_filter_bytes(handle.get(), -1)), total);
        }
        // A warning here is a checksum that does not match: the data is damaged.
        if (rc != ARCHIVE_EOF)
            ThrowDamaged(file, handle.get());
        sink.EndCsv();
    }
    // anyCsv is set before the encryption check, so a zip whose only CSV is encrypted fails as
    // ZipEncrypted, not NoCsv.
    if (!anyCsv)
        throw BulkSourceError(QuotedPath(file) + " holds no .csv file.",
                              ProblemOf(ImportProblem::NoCsv, file));
    // Data ends before the central directory, so without this the count would stop short of total.
    sink.Progress(total, total);
}

void ReadPlainFile(const std::filesystem::path& file, BulkSourceSink& sink) {
    const FileDescriptor descriptor = OpenForReading(file);
    const int fd = descriptor.Get();
    // A failed open is reported with the errno it left.
    if (fd < 0)
        ThrowUnreadable(file, errno);
    std::error_code error;
    const std::uint64_t total = std::filesystem::file_size(file, error);
    std::vector<char> block(kBlockSize);
    std::uint64_t done = 0;
    sink.BeginCsv(file.filename().string());
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0) {
            // Interrupted reads are retried; any other error throws after BeginCsv with no EndCsv.
            if (errno == EINTR)
                continue;
            ThrowUnreadable(file, errno);
        }
        if (got == 0)
            break;
        sink.Bytes(std::string_view(block.data(), static_cast<std::size_t>(got)));
        done += static_cast<std::uint64_t>(got);
        sink.Progress(done, total);
    }
    // An empty file still gets BeginCsv and EndCsv, with no Bytes between them.
    sink.EndCsv();
}

} // namespace

std::string QuotedPath(const std::filesystem::path& file) {
    // Nothing inside is escaped: a quote in the path appears as it is.
    return '"' + file.string() + '"';
}

bool LooksLikeZip(const std::filesystem::path& file) {
    // Local file header, or the end record of an empty archive.
    const std::string start = FileStart(file);
    // Only these two signatures count; a spanned-archive start or any other header is not a zip
    // here.
    return start == std::string("PK\x03\x04", 4) || start == std::string("PK\x05\x06", 4);
}

std::vector<std::string> CsvNamesInZip(const std::filesystem::path& file) {
    ArchiveHandle handle = OpenZip(file);
    archive_entry* entry = nullptr;
    std::vector<std::string> names;
    // Unread entry data is skipped by the next header call, so no entry's checksum is verified
    // here.
    while (NextEntry(file, handle.get(), entry)) {
        if (std::string name = EntryName(entry); IsCsvName(name))
            names.push_back(std::move(name));
    }
    return names;
}

void ReadBulkSource(const std::filesystem::path& file, BulkSourceSink& sink) {
    std::error_code error;
    // Errors from these checks are dropped; a path they cannot inspect goes on and fails later
    // when opened.
    if (std::filesystem::is_directory(file, error))
        throw BulkSourceError(
            QuotedPath(file) + " is a folder, not a bulk file.",
            {ImportProblem::FileUnreadable, {FailureCause::NotRegularFile, file, {}}, 0, {}, {}});
    if (!std::filesystem::exists(file, error))
        throw BulkSourceError(QuotedPath(file) + " does not exist.",
                              {ImportProblem::FileUnreadable, {FailureCause::NotFound, file, {}}, 0, {}, {}});
    // A file named .csv that starts with a zip signature is read as a zip.
    if (LooksLikeZip(file)) {
        ReadZip(file, sink);
        return;
    }
    if (AsciiLower(file.extension().string()) == ".zip")
        throw BulkSourceError(QuotedPath(file) + " is not a zip file.",
                              ProblemOf(ImportProblem::NotAZip, file));
    // Anything else, whatever its extension apart from .zip, is read as one CSV named after the
    // file.
    ReadPlainFile(file, sink);
}

} // namespace quorrel
