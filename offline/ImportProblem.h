#pragma once

// What keeps an import of the register's bulk files from being done, typed so that each face can word
// it in its own language. The errors' what() is the batch tool's English sentence.

#include "base/Failure.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

namespace quorrel {

enum class ImportProblem {
    // The files cannot be imported as given (ImportRefused).
    NoFiles,
    NameUnknown,     // the name does not say whether the file is a full file or a diff
    FullDatesDiffer, // full files of two dates
    DiffTwice,       // two diffs of one date
    DiffNotNewer,    // a diff no newer than the index
    NoIndexForDiffs, // diffs without an index to apply them to
    // The import failed; the index is as it was (ImportFailed).
    FileUnreadable, // the cause says why: not found, a folder, no permission...
    NotAZip,        // named .zip, but not a zip
    ZipDamaged,     // cut short or damaged
    NoCsv,          // a zip without a .csv
    LineInvalid,    // a line not in the register's format
    NoCorporations, // full files without a single corporation
    Cancelled,
    IndexUnwritable, // the new index cannot be saved; the cause says why
    IndexFailed,     // the index itself failed; the cause says why where it is a common one
};

struct ImportProblemDetail {
    ImportProblem problem = ImportProblem::IndexFailed;
    // The file concerned; for FileUnreadable and IndexUnwritable also the cause, and wherever known
    // what the system (or the zip library) said.
    FailureDetail failure;
    std::size_t line = 0;  // LineInvalid: the line of the file
    std::string date;      // YYYYMMDD: the diff's (DiffTwice, DiffNotNewer), a second full file's
    std::string otherDate; // YYYYMMDD: the first full file's, the index's newest (DiffNotNewer)
};

class ImportError : public std::runtime_error {
public:
    ImportError(const std::string& message, ImportProblemDetail problem)
        : std::runtime_error(message), problem_(std::move(problem)) {}
    const ImportProblemDetail& Problem() const { return problem_; }

private:
    ImportProblemDetail problem_;
};

} // namespace quorrel
