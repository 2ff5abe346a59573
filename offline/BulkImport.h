#pragma once

// Import of the register's bulk files into the local index.
//
// What a file is comes from its name, as the register publishes it (for a zip whose own name says
// nothing, from the name of the first .csv inside):
//   {pp}_{romaji}_all_{YYYYMMDD}[_{n}].zip/.csv   a full file of that date
//   diff_{YYYYMMDD}.zip/.csv                      the diff of that date
// The full files of one import must share one date and together make the new index (so the 47
// prefecture files of a month-end make one nationwide index); it is built in a new file beside the
// old one and takes its place only when complete. Diffs are applied after it, in date order, each
// newer than the index's full file and than its last diff. With diffs only, they are applied to
// the present index in one transaction. Either way a failure, a cancel or an invalid file leaves
// the previous index exactly as it was.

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

// The import failed or was cancelled; the index is as it was before.
class ImportFailed : public ImportError {
public:
    using ImportError::ImportError;
};

// Imports files into indexFile and returns what the index now holds. stop is asked between the
// pieces of a file and during the long statements: true cancels the import (ImportFailed).
// progress is told of every piece of a file read and of every new step; Throttled picks the few a
// face shows.
IndexInfo ImportBulkFiles(const std::vector<std::filesystem::path>& files,
                          const std::filesystem::path& indexFile, const ImportProgressHandler& progress,
                          const StopCheck& stop);

} // namespace quorrel
