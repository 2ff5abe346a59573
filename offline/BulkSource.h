#pragma once

// The bytes of the CSV files of one bulk file, as a stream: every .csv inside a zip (the .asc
// signatures and anything else skipped), or the file itself when it is a bare CSV. Nothing is
// written to disk. A zip is read with libarchive; a truncated, damaged, empty or encrypted one is an
// error that says which.

#include "offline/ImportProblem.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

// A file that cannot be read as a zip or as a CSV file (FileUnreadable, NotAZip, ZipDamaged,
// NoCsv); the message names it and says why.
class BulkSourceError : public ImportError {
public:
    using ImportError::ImportError;
};

class BulkSourceSink {
public:
    virtual ~BulkSourceSink() = default;
    virtual void BeginCsv(const std::string& name) = 0; // name inside the zip, or the file's own name
    virtual void Bytes(std::string_view bytes) = 0;
    virtual void EndCsv() = 0;
    // How far the file has been read, in bytes of the file itself.
    virtual void Progress(std::uint64_t done, std::uint64_t total) = 0;
};

// The path in double quotes, as messages name a file: "/home/me/00_zenkoku_all_20261130.zip".
std::string QuotedPath(const std::filesystem::path& file);

// Whether the file starts like a zip archive.
bool LooksLikeZip(const std::filesystem::path& file);

// Names of the .csv files inside a zip, in the zip's order. Throws BulkSourceError.
std::vector<std::string> CsvNamesInZip(const std::filesystem::path& file);

// Streams the file's CSV bytes into sink. Throws BulkSourceError; exceptions of the sink pass through.
void ReadBulkSource(const std::filesystem::path& file, BulkSourceSink& sink);

} // namespace quorrel
