/*
 * Builds every text the batch tool shows from its arguments and from constants it shares with the
 * run (Messages.h, Attribution.h). None of these functions keeps any state. HelpText quotes the
 * run's own messages: OneLine flattens a multi-line message onto one line, and FirstLine keeps
 * only the first line. For the index, IndexInfoText lays out the dates, the diff days, the
 * coverage (from CoverageText), the count of corporations and the source files. It ends with the
 * same two attribution lines that DataSourceText puts before its date line.
 */
#include "cli/CliTexts.h"

#include "QuorrelVersion.h"
#include "base/PlainText.h"
#include "engine/Messages.h"
#include "offline/Attribution.h"
#include "offline/BulkFileName.h"

#include <string_view>
#include <vector>

namespace quorrel::cli {

namespace {

// A message of the run on one line, as the help quotes it.
std::string OneLine(std::string_view message) {
    // A CR directly before an LF is dropped, and the LF becomes the single space. A lone CR or a
    // lone LF also becomes a space. For example, "a\r\nb\nc" gives "a b c". Consecutive breaks are
    // not merged: "a\n\nb" gives "a  b", with two spaces.
    std::string line;
    for (std::size_t at = 0; at < message.size(); ++at) {
        if (message[at] == '\r' && at + 1 < message.size() && message[at + 1] == '\n')
            continue; // CR LF is one break
        line += message[at] == '\n' || message[at] == '\r' ? ' ' : message[at];
    }
    return line;
}

// The first line of a message.
std::string FirstLine(std::string_view message) {
    // When the message has no CR or LF, find_first_of returns npos, and substr(0, npos) keeps the
    // whole message. For example, "x\r\ny" gives "x".
    return std::string(message.substr(0, message.find_first_of("\r\n")));
}

} // namespace

// The offending text is quoted exactly as given, so an empty value shows as "".
std::string NeedsColumnNumberText(const std::string& option, const std::string& text) {
    return option + " needs a column number (0, 1, 2, ...), not \"" + text + "\"";
}

std::string UnknownOptionText(const std::string& option) {
    return "unknown option " + option;
}

std::string NeedsValueText(const std::string& option) {
    return option + " needs a value";
}

// The raw literals are joined to std::string results with +, so the help quotes the live messages,
// status lines and attribution of the run rather than copies of them. The progress example is
// rendered by ProgressStatusText itself, so it always matches what a run prints.
std::string HelpText() {
    // The messages and status lines are those the run gives (Messages.h), on one line each.
    return R"(Usage: quorrel-cli [OPTION]... LIST_FILE OUTPUT_FILE
       quorrel-cli --import BULK_FILE [BULK_FILE...]
       quorrel-cli --index-info

Completes a list of companies with their corporate numbers from the Corporate Number Publication
Site, like a run started from the Quorrel window, and writes the same output file.

LIST_FILE is a CSV list (cp932, or UTF-8); every line of it is processed. Columns are counted from
0, as the window titles them (【000】 is column 0). It must be a regular file, not a pipe. It is read
as UTF-8 when its first 64 KiB are UTF-8; a later byte that is not becomes "?". A NUL byte ends the
list (a warning names its line). A row whose company name holds a character that cp932 cannot hold
is not searched, as it would be searched under another name; such rows are counted at the end.

  --name-col N      column of the company name
  --address-col N   column of the address
  --number-col N    column of the corporate number
  --no-header       the first line is a company too (by default it is a header and skipped)
  --cookie TEXT     the site's cookie text, as the window's browser would have obtained it
  --offline         look the rows up in the local index of the register (see below) instead of
                    on the site: no network at all, no pauses, the same output file
  --report FILE     also write FILE, a line for every output line (cp932, CR LF, every field
                    quoted): "行","状態","法人番号","候補数","備考" - the row's line in the list (the
                    header line is line 1), its state, the number written, the number of
                    candidates and a note. States: 一致, 一致（閉鎖）, 複数候補, 該当なし, 番号一致,
                    番号なし, 対象外 (neither searched nor looked up; the note says why)
  -h, --help        this text
  --version         the program's version

A row with a company name and an address is searched by name within the address's prefecture and
city; a row with only a corporate number is completed from that number's change-history page.
Online the report tells what can be known: 一致 or 該当なし (note 応答なし when the site gave no
answer), 番号一致 or 番号なし; the number of candidates stays empty.

Offline (--offline) a searched row is matched against the index. Its address is read for the
prefecture and municipality (a leading postal code, with or without 〒, is passed over; a
municipality merged since narrows to its prefecture); an address that cannot be read fills nothing
(該当なし). The candidates are the corporations in that area, not hidden from the site's search,
whose name is the row's once the legal form (abbreviated, on the other side, left out), width,
spacing, dashes and dots and variant kanji are seen through, or once a branch, department or
honorific after the name is set aside; a row in Latin letters is also compared with the English
names, a row in kana with the readings; a former legal form (有限会社 for a 株式会社) counts only at
the row's street. The street (up to the block: 丁目 and 番) picks among them: a candidate at the
row's street is taken, open or closed, when no other of its name stands there; where the name
points at one corporation and the street at another, none is. Without the street's help the
closest name is taken when one open corporation has it (一致), or one closed one and no open one
(一致（閉鎖）, the note gives the close date and the successor). Otherwise none is taken (複数候補,
the note lists up to 10 numbers, or 該当なし, the note tells of namesakes elsewhere or hidden). The
note of a filled row names every looser rule it took: 法人格の略記, 法人格の位置, 法人格なし,
支店名等を除外, 異体字, 表記ゆれ, 英語表記, フリガナ, 旧法人格, 番地で特定, 旧市町村名. A number row gets
the registered name and address (prefecture + city + street, or the address abroad), "?" for a
character cp932 lacks; a number that is not 13 digits or whose check digit is wrong is not looked up
(番号なし, the note says why). The source URL is the number's page on the site, as online.

Before the run the same checks as the window's start button are made:
  - with --number-col, one of the list's first lines (the eight the window previews) must hold a
    number greater than 0 in that column, else: )" +
           OneLine(kNumberColumnMessage) + R"(
  - without --number-col, --name-col and --address-col are both needed, else:
    )" + OneLine(kRolesMissingMessage) +
           R"(
  - ".csv" is appended to OUTPUT_FILE unless it ends in .csv (any letter case);
  - OUTPUT_FILE and the --report FILE may not be LIST_FILE (letter case ignored, links followed):
    )" + OneLine(kSameAsListMessage) +
           R"(
  - nor a file of Quorrel's own (qrl.ini, qrl_data.db, qrl_corp.db and its journal, tmp.dat,
    qrl.lock): )" +
           OneLine(kSameAsDataFileMessage) +
           R"(
  - nor each other: )" +
           OneLine(kSameAsReportMessage) +
           R"(
  - an existing OUTPUT_FILE and report are deleted first, once both are known to be deletable and
    creatable: nothing is deleted when one cannot be deleted (no permission, or an office program
    has it open): )" +
           OneLine(kOutputInUseMessage) + R"(
    or cannot be created (no such folder, no write access): )" +
           OneLine(kOutputNotCreatableMessage) + R"(
  - the reference database db/qrl_data.db must exist, else:
    )" + OneLine(kDatabaseSettingMessage) +
           R"(

Progress goes to stderr (")" +
           kPreparingStatus + R"(", then
")" + ProgressStatusText(3, 10) +
           R"("), redrawn in place on a terminal, one line per row otherwise
(offline: a few times a second). At the end the rows are counted by state ("一致 950件 / 複数候補
3件 / 該当なし 47件"); an offline run then names where its data came from and how current it is:
  )" + std::string(kBulkDataSource) +
           R"(
  )" + kBulkDataProcessed +
           R"(
  （全件データ 2026-11-30、差分データ 2026-12-03 まで）
SIGINT (Ctrl-C) or SIGTERM stops the run after the row in progress; the rows written so far stay.
A second Ctrl-C ends the program at once.

The local index of the register:
  --import BULK_FILE...  builds or updates db/qrl_corp.db from the bulk files of the National Tax
                         Agency's register (法人番号公表サイト, 基本3情報ダウンロード): CSV in Shift_JIS
                         or Unicode (told apart by content), zipped as published or bare
  --replace              with --import: full files that cover fewer prefectures than the index
                         may replace it (without it such an import is refused)
  --index-info           prints what the index holds: the date of its full file and of its last diff,
                         the dates of the diffs applied, the prefectures it covers, the number of
                         corporations, the files it was made from

  What a bulk file is comes from its name as the register publishes it (for a zip whose own name
  says nothing, from the name of the .csv inside):
    {pp}_{romaji}_all_YYYYMMDD[_n].zip  a full file (00 nationwide, 01-47 one prefecture, 99 abroad)
    diff_YYYYMMDD.zip                   the changes of one day
  The date must be a day of the calendar, not before 2015 and not after today (in Japan), and the
  names of the .csv files inside a zip must agree with the zip's own. The full files of one import
  must share one date and together make the new index (the nationwide file, or all 47 prefecture
  files and 99_kokugai of a month-end); the new index is built beside the old one and replaces it
  only when complete. It may not take the index back to an older date (the index's date is that of
  its last diff, else of its full file; the same date again is a re-import), and full files that
  cover fewer prefectures than the index does need --replace. The index records the prefectures it
  covers: offline, a row in another prefecture is not looked up (対象外, the note says so). Diffs
  are applied after the full files in date order, each newer than the index's full file and its
  last diff. Diffs alone update the present index in one transaction. Every line of a file must
  decode strictly in the file's one encoding (Shift_JIS of JIS X 0208, or UTF-8) and hold no
  control character. A failed, invalid or interrupted (Ctrl-C) import leaves the index exactly as
  it was, says why and exits with 3; what a killed import left is rolled back, or removed, by the
  next command that uses the index. Progress goes to stderr as a run's does.

  The index holds data of the register processed by Quorrel:
    )" + kBulkDataSource +
           R"(
    )" + kBulkDataProcessed +
           R"(

Only one Quorrel (the window, a run, --import or --index-info) uses a data folder at a time: each
holds the lock qrl.lock in the folder of qrl_corp.db while it works, and a second one ends at once
(exit 1). Quorrels with different data folders (QUORREL_DB_DIR) run side by side.

Environment:
  QUORREL_DB_DIR     folder of qrl_data.db, qrl_corp.db, qrl.lock and the run's scratch file
                     (default: db/ beside the program when it exists, else share/quorrel/ of the
                     installation for qrl_data.db, $XDG_DATA_HOME/quorrel/ for qrl_corp.db and
                     qrl.lock and $XDG_CACHE_HOME/quorrel/ for the scratch file)
  QUORREL_SITE_URL   the site's base URL, https://host[:port]/
  QUORREL_CA_BUNDLE  PEM file of CA certificates the site's certificate must chain to

Exit status:
  0    the run went to its end
  1    another Quorrel (the window or the batch tool) is using the same data folder
  2    wrong arguments or a failed column check
  3    the list file cannot be read or used, the reference database is missing or broken, or
       (--offline) the local index is missing or cannot be read
  4    the output file cannot be replaced or written, or the scratch file db/tmp.dat cannot be
       written
  5    the site could not be reached ()" +
           FirstLine(kSiteUnreachableMessage) + R"()
  6    the run failed for another reason, or the lock file of the data folder cannot be used (the
       message says why; whatever the command)
  130  stopped by SIGINT or SIGTERM
  With --import: 0 done, 1 another Quorrel uses the data folder, 2 refused before anything was read
  (a name that does not say what the file is or gives a date no file can have, a zip whose .csv
  names say otherwise, full files of different dates, full files older than the index or, without
  --replace, covering fewer prefectures, a diff not newer than the index), 3 failed or interrupted:
  a file that is damaged, empty, encrypted or not in the register's format, a full disk, an index
  path that is not a file (the index is as it was). With --index-info: 3 when there is no index or
  it cannot be read.
)";
}

// The folder is printed as path::string() gives it, so the user sees the folder that the lock
// actually refers to.
std::string DataFolderInUseText(const std::filesystem::path& folder) {
    return "Another Quorrel (the window, a run or an import) is using the data folder " + folder.string() +
           "; only one may use it at a time.";
}

std::string DataFolderLockProblemText(const std::filesystem::path& folder, const std::string& problem) {
    return "Quorrel cannot lock its data folder " + folder.string() + ": " + problem;
}

// QUORREL_VERSION is joined to the neighbouring literals by literal concatenation. It must
// therefore expand to a string literal. The trailing newline lets the caller print the result as
// it is.
std::string VersionText() {
    return "quorrel-cli (Quorrel) " QUORREL_VERSION "\n";
}

// The printed range is 0 to columns - 1. For example, asking for column 5 of a three-column list
// gives "(its columns are 0 to 2)". The caller is expected to pass at least one column.
std::string NoSuchColumnText(int column, std::size_t columns) {
    return "The list has no column " + std::to_string(column) + " (its columns are 0 to " +
           std::to_string(columns - 1) + ").";
}

// The line number is printed as passed in, and the message says that nothing from the NUL onwards
// was read.
std::string NulLineWarning(std::size_t line) {
    return "Warning: line " + std::to_string(line) +
           " of the list holds a NUL byte, which ends the list: the rest of that line and the lines after "
           "it were not read.";
}

// Only exactly 1 takes the singular "row was". Zero and larger counts read "rows were", as in "0
// rows were".
std::string RowsNotSearchedText(int rows) {
    return std::to_string(rows) + (rows == 1 ? " row was" : " rows were") +
           " not searched: the company name holds a character that cp932 cannot hold; written with the "
           "list's values.";
}

// Produces three lines with no trailing newline: the source, the processing note, and a date line
// in full-width parentheses. The diff clause is added only when the outcome has a diff date. So an
// index built from a full file alone reads "（全件データ D）", and one with diffs reads "（全件データ D、差分データ E
// まで）".
std::string DataSourceText(const RunOutcome& outcome) {
    std::string text = std::string(kBulkDataSource) + '\n' + kBulkDataProcessed + '\n' + "（全件データ " +
                       DisplayDate(outcome.indexFullDate);
    if (!outcome.indexDiffDate.empty())
        text += "、差分データ " + DisplayDate(outcome.indexDiffDate) + " まで";
    return text + "）";
}

std::string ImportProgressText(const ImportProgress& progress) {
    // Every known step returns from inside the switch. The empty string after it is reached only
    // for a value outside the three steps.
    switch (progress.step) {
    case ImportProgress::Step::Reading:
        // The percentage is FilePercent's, meaning progress through the current file. The count is
        // of lines read so far, formatted with GroupedDigits.
        return "Reading (" + std::to_string(progress.file) + "/" + std::to_string(progress.files) + ") " +
               progress.fileName + " " + std::to_string(FilePercent(progress)) + "% " +
               GroupedDigits(progress.rows) + " lines";
    case ImportProgress::Step::Indexing:
        return "Indexing the names... " + GroupedDigits(progress.rows) + " lines";
    case ImportProgress::Step::Saving:
        return "Saving the index...";
    }
    return {};
}

// Adding 0.5 and truncating rounds to the nearest whole second for the non-negative durations a
// steady clock gives. For example, 2.4 s shows as 2 and 2.5 s as 3.
std::string IndexUpToDateText(const std::filesystem::path& indexFile, double seconds) {
    return "The index " + indexFile.string() + " is up to date (" +
           std::to_string(static_cast<int>(seconds + 0.5)) + " s):";
}

// A nationwide coverage gets its own wording. Any other coverage lists each code with its name and
// then the count out of the 48 areas. With no codes at all, the text is only the parenthesis, led
// by a space.
std::string CoverageText(const PrefectureCoverage& coverage) {
    if (coverage.IsNationwide())
        return "nationwide (the 47 prefectures and abroad)";
    std::string text;
    const auto codes = coverage.Codes();
    for (const int code : codes) {
        // The ", " separator goes before every code except the first.
        if (!text.empty())
            text += ", ";
        text.append(PrefectureCodeText(code)).append(" ").append(PrefectureName(code));
    }
    // The count is taken from the codes that were listed, so it always agrees with the names
    // before it.
    return text + " (" + std::to_string(codes.size()) + " of 48: the 47 prefectures and abroad)";
}

// Integer division truncates to whole MiB. For example, 1,572,864 bytes (1.5 MiB) shows as 1, and
// anything below 1 MiB shows as 0.
std::string IndexHeaderText(const std::filesystem::path& indexFile, std::uintmax_t bytes) {
    return "Index of the register's bulk files: " + indexFile.string() + " (" +
           GroupedDigits(bytes / (1024 * 1024)) + " MiB)";
}

// Every label is padded to 19 columns, so the values line up under each other, including the diff
// days on their continuation lines. The last diff reads "(none)" when the index has no diff date.
std::string IndexInfoText(const IndexInfo& info) {
    std::string text = "  full file of     " + DisplayDate(info.fullDate) + '\n' + "  last diff of     " +
                       (info.diffDate.empty() ? "(none)" : DisplayDate(info.diffDate)) + '\n';
    // The days of the diffs, with their weekdays, so that a day left out can be seen (the register
    // publishes a diff each business day).
    std::vector<std::string> diffDays;
    // Only diff sources give days here. Full files appear only in the "made from" list below,
    // which keeps the order of info.sources.
    for (const auto& source : info.sources) {
        if (source.kind == BulkKind::Diff)
            diffDays.push_back(DisplayDateWithWeekday(source.date));
    }
    constexpr std::size_t kDaysALine = 5;
    // Prints five days per line. For example, 7 diffs give one line of 5 under the label and a
    // second, unlabelled line of 2. With no diffs, the "diffs applied" line is left out entirely.
    for (std::size_t i = 0; i < diffDays.size(); i += kDaysALine) {
        text += i == 0 ? "  diffs applied    " : "                   ";
        for (std::size_t j = i; j < diffDays.size() && j < i + kDaysALine; ++j)
            text += (j > i ? ", " : "") + diffDays[j];
        text += '\n';
    }
    text += "  covers           " + CoverageText(info.coverage) + '\n' + "  corporations     " +
            GroupedDigits(static_cast<std::uint64_t>(info.corporations)) + '\n' + "  made from:\n";
    for (const auto& source : info.sources) {
        text += "    " + source.name + "  " + (source.kind == BulkKind::Diff ? "diff" : "full") + "  " +
                DisplayDate(source.date) + "  " + GroupedDigits(source.rows) + " lines\n";
    }
    // Ends with the same attribution as the help and as an offline run's note, one line each.
    return text + kBulkDataSource + '\n' + kBulkDataProcessed + '\n';
}

// The leftover's size is shown in whole MiB, truncated as in IndexHeaderText.
std::string LeftoverIndexText(const std::filesystem::path& leftover, std::uintmax_t bytes) {
    return "The file " + leftover.string() + " (" + GroupedDigits(bytes / (1024 * 1024)) +
           " MiB) was left by an import that did not finish; it is not used, and the next import removes it.";
}

} // namespace quorrel::cli
