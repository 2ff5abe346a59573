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
    NameUnknown,      // the name does not say whether the file is a full file or a diff
    FullDatesDiffer,  // full files of two dates
    DiffTwice,        // two diffs of one date
    DiffNotNewer,     // a diff no newer than the index
    NoIndexForDiffs,  // diffs without an index to apply them to
    DateImpossible,   // the name's date is no day of the calendar, or before the register began
    DateAfterToday,   // the name's date (date) is after today (otherDate)
    NamesDisagree,    // a zip's name and the name of a .csv inside (date: the zip's, otherDate: the .csv's)
    FullOlder,        // full files that would take the index (otherDate) back to an older date (date)
    FewerPrefectures, // full files that cover fewer prefectures than the index (ImportNarrowsIndex)
    // The import failed; the index is as it was (ImportFailed).
    FileUnreadable, // the cause says why: not found, a folder, no permission...
    NotAZip,        // named .zip, but not a zip
    ZipDamaged,     // cut short or damaged
    NoCsv,          // a zip without a .csv
    ZipEmpty,       // a zip of no file at all
    ZipEncrypted,   // a zip whose .csv needs a password
    LineInvalid,    // a line not in the register's format
    LineEncoding,   // a line that does not decode strictly in the file's one encoding
    LineControl,    // a control character in a field of a line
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
    std::size_t line = 0; // LineInvalid, LineEncoding, LineControl: the line of the file
    // YYYYMMDD: the diff's (DiffTwice, DiffNotNewer), a second full file's, the file's (DateImpossible,
    // DateAfterToday, NamesDisagree, FullOlder)
    std::string date;
    // YYYYMMDD: the first full file's, the index's newest (DiffNotNewer, FullOlder), today's
    // (DateAfterToday), the .csv's (NamesDisagree)
    std::string otherDate;
};

// A problem about file, of no system cause.
inline ImportProblemDetail ProblemOf(ImportProblem problem, const std::filesystem::path& file) {
    return {problem, {FailureCause::Other, file, {}}, 0, {}, {}};
}

class ImportError : public std::runtime_error {
public:
    ImportError(const std::string& message, ImportProblemDetail problem)
        : std::runtime_error(message), problem_(std::move(problem)) {}
    const ImportProblemDetail& Problem() const { return problem_; }

private:
    ImportProblemDetail problem_;
};

} // namespace quorrel
