#pragma once

// Import of the register's bulk files into the local index.
//
// What a file is comes from its name, as the register publishes it (for a zip whose own name says
// nothing, from the name of the first .csv inside):
//   {pp}_{romaji}_all_{YYYYMMDD}[_{n}].zip/.csv   a full file of that date
//   diff_{YYYYMMDD}.zip/.csv                      the diff of that date
// A file's date must be a day of the calendar, not before the register and not after today, and a
// zip's name and the names of the .csv files inside must agree. The full files of one import must
// share one date and together make the new index (so the 47 prefecture files of a month-end make
// one nationwide index); it is built in a new file beside the old one and takes its place only when
// complete. It may not take the index back to an older date, nor cover fewer prefectures than the
// index does unless the caller says so. Diffs are applied after it, in date order, each newer than
// the index's full file and than its last diff. With diffs only, they are applied to the present
// index in one transaction. Either way a failure, a cancel or an invalid file leaves the previous
// index exactly as it was.
//
// The caller holds the data folder's lock: an index journal or a new index file found beside the
// index was left by an import that did not finish, and is rolled back or removed.

#include "base/StopCheck.h"
#include "offline/CorpIndex.h"
#include "offline/ImportProblem.h"
#include "offline/Progress.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorrel {

// The files cannot be imported as given; nothing was read and the index is untouched.
class ImportRefused : public ImportError {
public:
    using ImportError::ImportError;
};

// The full files cover fewer prefectures than the index does (FewerPrefectures); they may replace it
// only when the user says so (ImportChoices::replace). The message says what would be left out.
class ImportNarrowsIndex : public ImportRefused {
public:
    ImportNarrowsIndex(const std::string& message, ImportProblemDetail problem, PrefectureCoverage index,
                       PrefectureCoverage files)
        : ImportRefused(message, std::move(problem)), index_(index), files_(files) {}
    const PrefectureCoverage& IndexCoverage() const { return index_; }
    const PrefectureCoverage& FilesCoverage() const { return files_; }

private:
    PrefectureCoverage index_;
    PrefectureCoverage files_;
};

// The import failed or was cancelled; the index is as it was before.
class ImportFailed : public ImportError {
public:
    using ImportError::ImportError;
};

struct ImportChoices {
    // Full files that cover fewer prefectures than the index may replace it.
    bool replace = false;
    // YYYYMMDD; no file may be dated after it. Empty: today in Japan.
    std::string today;
};

// Imports files into indexFile and returns what the index now holds. stop is asked between the
// pieces of a file and during the long statements: true cancels the import (ImportFailed).
// progress is told of every piece of a file read and of every new step; Throttled picks the few a
// face shows.
IndexInfo ImportBulkFiles(const std::vector<std::filesystem::path>& files,
                          const std::filesystem::path& indexFile, const ImportProgressHandler& progress,
                          const StopCheck& stop, const ImportChoices& choices = {});

} // namespace quorrel
