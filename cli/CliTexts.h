#pragma once

// The texts the batch tool composes: its help, its usage errors, its progress and the notes at the
// end of a run or an import. Its own sentences are English; the register's terms (全件データ,
// 差分データ), the states of the report and the texts it shares with the window (engine/Messages.h)
// stay Japanese. The messages of the engine's errors (what()) are already its English sentences.

#include "engine/RunFrontEnd.h"
#include "offline/CorpIndex.h"
#include "offline/Progress.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace quorrel::cli {

inline constexpr const char* kNothingImportedMessage = "Nothing was imported; the index is as it was.";
// After a refusal of full files that cover fewer prefectures than the index.
inline constexpr const char* kReplaceHint = "Give --replace to replace the index with them all the same.";
inline constexpr const char* kProgramPrefix = "quorrel-cli: ";
inline constexpr const char* kUsageHint = "(quorrel-cli --help explains the arguments)";
// How to make an index, for messages that find none.
inline constexpr const char* kHowToMakeAnIndex =
    "Make one from the register's bulk files (全件データ, and 差分データ to bring it up to date) with\n"
    "  quorrel-cli --import 00_zenkoku_all_YYYYMMDD.zip [diff_YYYYMMDD.zip ...]";

// Another Quorrel holds the lock of the data folder; the lock cannot be used (problem: FileLock's).
std::string DataFolderInUseText(const std::filesystem::path& folder);
std::string DataFolderLockProblemText(const std::filesystem::path& folder, const std::string& problem);

// Usage errors of the command line.
std::string NeedsColumnNumberText(const std::string& option, const std::string& text);
std::string UnknownOptionText(const std::string& option);
std::string NeedsValueText(const std::string& option);
inline constexpr const char* kImportOrInfoMessage = "give either --import or --index-info";
inline constexpr const char* kInfoTakesNoFileMessage = "--index-info takes no file";
inline constexpr const char* kImportNeedsFilesMessage = "--import needs at least one bulk file";
inline constexpr const char* kReplaceWithImportMessage = "--replace goes with --import";
inline constexpr const char* kListAndOutputMessage = "give a LIST_FILE and an OUTPUT_FILE";

std::string HelpText();
std::string VersionText();

// A column beyond the list's columns.
std::string NoSuchColumnText(int column, std::size_t columns);

// The notes after a run: a NUL byte that ended the list, rows not searched for a name cp932 cannot
// hold, and where an offline run's data came from (the source, that Quorrel processed it, the dates).
std::string NulLineWarning(std::size_t line);
std::string RowsNotSearchedText(int rows);
std::string DataSourceText(const RunOutcome& outcome);

// An import: its progress ("Reading (1/2) 00_zenkoku_all_20261130.zip 45% 1,234,567 lines"), its end,
// and what an index holds (--index-info, and after an import): its dates, the days of its diffs, the
// prefectures it covers ("nationwide (the 47 prefectures and abroad)", "13 東京都 (1 of 48: the 47
// prefectures and abroad)"), its corporations and files; a new index an unfinished import left.
std::string ImportProgressText(const ImportProgress& progress);
std::string IndexUpToDateText(const std::filesystem::path& indexFile, double seconds);
std::string IndexHeaderText(const std::filesystem::path& indexFile, std::uintmax_t bytes);
std::string IndexInfoText(const IndexInfo& info);
std::string CoverageText(const PrefectureCoverage& coverage);
std::string LeftoverIndexText(const std::filesystem::path& leftover, std::uintmax_t bytes);

} // namespace quorrel::cli
