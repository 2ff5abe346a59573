#pragma once

// Rules for the output file name that the window and the batch tool share.

#include <filesystem>

namespace quorrel {

// The name as chosen when it ends in ".csv" (any letter case), else the name with ".csv" appended:
// "list.txt" becomes "list.txt.csv".
std::filesystem::path WithCsvExtension(const std::filesystem::path& file);

// The output would replace the list file: the names are equal without regard to letter case, or
// both name the same existing file (through a link or another spelling of the path).
bool SameFileName(const std::filesystem::path& output, const std::filesystem::path& list);

// The report of a run beside its output, named like it with "_照会状況" before the extension (the text
// from the last point of the file name on): "法人番号抽出リスト.csv" gives "法人番号抽出リスト_照会状況.csv".
std::filesystem::path ReportFileBeside(const std::filesystem::path& output);

// Makes sure no file of this name is left before a run writes it. False when an existing file cannot
// be deleted: the delete fails (no permission, read-only folder, not a plain file) or an office
// program holds it open (its lock file ".~lock.<name>#" lies beside it).
bool DeleteExistingOutput(const std::filesystem::path& file);

} // namespace quorrel
