#pragma once

// The checks before a run, the same in the window and in the batch tool: the list as the window
// previews it, the roles given to its columns, and the files the run writes. A check gives a
// problem; the window turns it into a message box, the batch tool into a message and an exit code.

#include "base/Failure.h"
#include "engine/DataPaths.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

enum class StartProblem {
    None,
    ListUnusable,       // no line of the preview holds a field
    NumberColumnEmpty,  // no shown cell of the corporate-number column reads as a number
    RolesMissing,       // no corporate-number column, and no company-name or no address column
    OutputIsList,       // the output, or the report beside it, would replace the list file
    OutputIsDataFile,   // the output or the report would replace a file of Quorrel's own
    OutputIsReport,     // the output and the report would be one file
    OutputInUse,        // an existing output or report cannot be deleted
    OutputNotCreatable, // the output or the report cannot be created (no such folder, no write access)
};

// The message of a problem (Messages.h); empty for None.
std::string StartProblemText(StartProblem problem);

// Lines read for the preview; the widest of them gives the number of columns.
inline constexpr std::size_t kPreviewLines = 10;
// Lines shown below the title row, of which the corporate-number column must hold a number.
inline constexpr std::size_t kShownLines = 8;

// The first lines of a list, split into their fields (cp932).
struct ListPreview {
    std::vector<std::vector<std::string>> lines; // at most kPreviewLines
    std::size_t columns = 0;                     // fields of the widest line
    std::size_t nulLine = 0;                     // the line a NUL byte ended (from 1), or 0
};

// Throws ListFileError when the list cannot be read (ListFile.h).
ListPreview ReadListPreview(const std::filesystem::path& list);

// ListUnusable when no line holds a field.
StartProblem CheckListUsable(const ListPreview& preview);

// cellCol: the columns of company name, address and corporate number, -1 for none; header: the first
// line is a header, not a company. A corporate-number column must hold a number in a shown line;
// without one, the company name and the address are both needed.
StartProblem CheckRoles(const ListPreview& preview, const std::array<int, 3>& cellCol, bool header);

// The cell, trimmed of blanks and control characters, reads as a decimal number greater than 0
// ("1234567890123", "+5", "0.5", "1e3"); any other text counts as 0.
bool CellCountsAsNumber(std::string_view cell);

// The name as chosen when it ends in ".csv" (any letter case), else the name with ".csv" appended:
// "list.txt" becomes "list.txt.csv".
std::filesystem::path WithCsvExtension(const std::filesystem::path& file);

// The report of a run beside its output, named like it with "_照会状況" before the extension (the text
// from the last point of the file name on): "法人番号抽出リスト.csv" gives "法人番号抽出リスト_照会状況.csv".
std::filesystem::path ReportFileBeside(const std::filesystem::path& output);

// The output would replace the list file: the names are equal without regard to letter case, or
// both name the same file: through another spelling of the path, a link (also one to a file that does
// not exist yet, which the output would create) or a second name of an existing file.
bool SameFileName(const std::filesystem::path& output, const std::filesystem::path& list);

// Makes sure no file of this name is left before a run writes it. False when an existing file cannot
// be deleted: the delete fails (no permission, read-only folder, not a plain file) or an office
// program holds it open (its lock file ".~lock.<name>#" lies beside it).
bool DeleteExistingOutput(const std::filesystem::path& file);

// The files a run writes.
struct OutputFiles {
    std::filesystem::path output; // with its ".csv" (WithCsvExtension)
    std::filesystem::path report; // empty when the run writes none
};

// A problem with the files a run writes, and which file it is about.
struct OutputCheck {
    StartProblem problem = StartProblem::None;
    std::string detail;    // which file and why, for the batch tool: "The report file x/r.csv cannot be ..."
    FailureDetail failure; // the same for the window, beside the problem's message; empty where the
                           // message of the output alone is all the window ever said
};

// Neither the output nor the report may be the list, a file of Quorrel's own (DataFolderFiles of
// layout) or the other one (SameFileName): OutputIsList, OutputIsDataFile, OutputIsReport.
// Changes nothing.
OutputCheck CheckOutputNames(const OutputFiles& files, const std::filesystem::path& list,
                             const DataLayout& layout);

// Makes way for the run's files. First both are checked: an existing one must be deletable
// (OutputInUse, as DeleteExistingOutput), and a file of its name must be possible to create
// (OutputNotCreatable: its folder is missing or read-only, the name is not allowed there); only then
// are the existing ones deleted. So a run that could not write one of them leaves both as they were.
OutputCheck PrepareOutputFiles(const OutputFiles& files);

} // namespace quorrel
