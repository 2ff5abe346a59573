/*
 * Tests the checks made before a run starts. They cover whether list cells count as numbers,
 * whether the column roles and the list preview allow a run, how the output and report file names
 * are formed, and whether those names clash with the list, each other or the data folder's files.
 * They also cover clearing earlier output, which must leave both files in place when either one is
 * open in an office program, is not a regular file or cannot be created. Results come as a
 * StartProblem with the window's message, a detail text and a failure that names the file
 * concerned.
 */
#include "engine/StartChecks.h"

#include "engine/ListFile.h"
#include "tests/support/DataFolderLayout.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorrel {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::vector<std::string>>;

// A cell counts when, after trimming blanks, it reads whole as a finite decimal number above zero.
// Plus signs, fractions and exponents are accepted. Zero, negatives, inf, nan, hex, full-width
// digits, inner spaces and separators are not.
TEST(RoleCheck, CellCountsWhenItReadsAsAPositiveNumber) {
    const struct {
        const char* name;
        const char* cell;
        bool counts;
    } cases[] = {
        {"CorporateNumber", "1234567890123", true},
        {"SpacesAround", " \t42\r\n", true},
        {"PlusSign", "+7", true},
        {"Fraction", "0.5", true},
        {"Exponent", "1e3", true},
        {"FractionWithoutInteger", ".5", true},
        {"Zero", "0", false},
        {"Negative", "-1", false},
        {"ZeroFraction", "0.0", false},
        {"Empty", "", false},
        {"SpacesOnly", "   ", false},
        {"Letters", "abc", false},
        {"DigitsThenLetters", "12abc", false},
        {"SpaceBetweenDigits", "1 2", false},
        {"Infinity", "inf", false},
        {"NotANumber", "nan", false},
        {"Hexadecimal", "0x10", false},
        {"TitleText", "法人番号", false},
        {"FullWidthDigits", "１２３", false},
        {"ThousandsSeparator", "1,000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CellCountsAsNumber(c.cell), c.counts) << '"' << c.cell << '"';
    }
}

// A preview of the given lines, as ReadListPreview gives it.
ListPreview Preview(const Lines& lines) {
    ListPreview preview;
    preview.lines = lines;
    // columns is the cell count of the widest line.
    for (const auto& fields : lines)
        preview.columns = std::max(preview.columns, fields.size());
    return preview;
}

// Roles are three column indexes, with -1 for none; only the third, the number column, is set
// here. With no header every line is looked at, and one number among a title and an empty cell is
// enough. Zero, or a preview with no lines, is not.
TEST(RoleCheck, AnyShownCellOfTheNumberColumnIsEnough) {
    EXPECT_EQ(CheckRoles(Preview({{"法人番号"}, {""}, {"1234567890123"}}), {-1, -1, 0}, false),
              StartProblem::None);
    EXPECT_EQ(CheckRoles(Preview({{"法人番号"}, {""}, {"0"}}), {-1, -1, 0}, false),
              StartProblem::NumberColumnEmpty);
    EXPECT_EQ(CheckRoles(Preview({}), {-1, -1, 0}, false), StartProblem::NumberColumnEmpty);
}

TEST(RoleCheck, LooksAtTheShownLinesBelowTheHeaderOnly) {
    struct Case {
        const char* name;
        Lines lines;
        bool header;
        StartProblem problem;
    };
    // Nine lines with the number only in the ninth, which the check does not read.
    const Lines ninthHasNumber = {{"a", "x"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}, {"h"}, {"i", "7"}};
    // With a header the first line is skipped, so its number does not count. Lines shorter than
    // the column have no cell in it.
    const Case cases[] = {
        {"a number in the header line only", {{"x", "1"}, {"y", ""}}, true, StartProblem::NumberColumnEmpty},
        {"the same line without a header", {{"x", "1"}, {"y", ""}}, false, StartProblem::None},
        {"a number in the ninth line, which is not shown",
         ninthHasNumber,
         false,
         StartProblem::NumberColumnEmpty},
        {"lines too short for the column", {{"x"}, {"y"}}, false, StartProblem::NumberColumnEmpty},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckRoles(Preview(c.lines), {-1, -1, 1}, c.header), c.problem) << c.name;
}

// The first two indexes are the other two roles. Without a number column both must be set; a
// number column holding numbers needs neither.
TEST(RoleCheck, WithoutANumberColumnNameAndAddressAreNeeded) {
    const auto preview = Preview({{"a", "b", "c"}, {"d", "e", "f"}});
    EXPECT_EQ(CheckRoles(preview, {0, 1, -1}, true), StartProblem::None);
    EXPECT_EQ(CheckRoles(preview, {0, -1, -1}, true), StartProblem::RolesMissing);
    EXPECT_EQ(CheckRoles(preview, {-1, 1, -1}, true), StartProblem::RolesMissing);
    EXPECT_EQ(CheckRoles(preview, {-1, -1, -1}, true), StartProblem::RolesMissing);
    // With numbers in their column, the number is enough.
    EXPECT_EQ(CheckRoles(Preview({{"a", "1"}}), {-1, -1, 1}, false), StartProblem::None);
}

// Each problem maps to the window's exact text, line breaks included; None maps to an empty text.
TEST(StartProblem, EveryProblemHasTheMessageOfTheWindow) {
    EXPECT_EQ(StartProblemText(StartProblem::None), "");
    EXPECT_EQ(StartProblemText(StartProblem::ListUnusable),
              "選択したファイルはリストファイルとして使用できません。");
    EXPECT_EQ(StartProblemText(StartProblem::NumberColumnEmpty),
              "法人番号項目の関連付け設定が正しくありません。");
    EXPECT_EQ(StartProblemText(StartProblem::RolesMissing),
              "企業名または住所項目の関連付けが未設定です。\n各列の関連付け設定を行ってください。");
    EXPECT_EQ(StartProblemText(StartProblem::OutputIsList),
              "リストファイルと同じファイル名は指定できません。\n別のファイル名を指定してください。");
    EXPECT_EQ(StartProblemText(StartProblem::OutputInUse),
              "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。");
}

// A name whose last extension is .csv in any letter case is kept. Otherwise .csv is appended to
// the whole name, so a .csv in the folder or before another extension does not count, and a
// trailing dot gives two dots. A name that is only .csv counts as having the extension.
TEST(OutputTarget, CsvExtensionIsAppendedUnlessPresent) {
    const struct {
        const char* name;
        const char* chosen;
        const char* used;
    } cases[] = {
        {"LowerCase", "/tmp/out.csv", "/tmp/out.csv"},
        {"UpperCase", "/tmp/out.CSV", "/tmp/out.CSV"},
        {"MixedCase", "/tmp/out.Csv", "/tmp/out.Csv"},
        {"NoExtension", "/tmp/out", "/tmp/out.csv"},
        {"OtherExtension", "/tmp/out.txt", "/tmp/out.txt.csv"},
        {"CsvNotLast", "/tmp/out.csv.bak", "/tmp/out.csv.bak.csv"},
        {"CsvInTheFolderOnly", "/tmp/dir.csv/out", "/tmp/dir.csv/out.csv"},
        {"ExtensionOnly", "/tmp/.csv", "/tmp/.csv"},
        {"TrailingDot", "out.", "out..csv"},
        {"JapaneseName", "法人番号抽出リスト", "法人番号抽出リスト.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WithCsvExtension(c.chosen).string(), c.used) << c.chosen;
    }
}

TEST(OutputTarget, ReportLiesBesideTheOutput) {
    const struct {
        const char* name;
        const char* output;
        const char* report;
    } cases[] = {
        {"DefaultName", "/tmp/法人番号抽出リスト.csv", "/tmp/法人番号抽出リスト_照会状況.csv"},
        {"ExtensionKeptAsWritten", "/tmp/out.CSV", "/tmp/out_照会状況.CSV"},
        {"OnlyTheLastExtension", "/tmp/out.txt.csv", "/tmp/out.txt_照会状況.csv"},
        {"ExtensionOnly", "/tmp/.csv", "/tmp/_照会状況.csv"},
        {"NoExtension", "/tmp/dir.csv/out", "/tmp/dir.csv/out_照会状況"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReportFileBeside(c.output).string(), c.report) << c.output;
    }
}

// Gives each test a temporary folder and a helper that puts regular files into it.
class OutputFolder : public testing::Test {
protected:
    // Writes a one-byte file so it exists as a regular file, and returns its path.
    fs::path Touch(const std::string& name) {
        std::ofstream(folder_ / name) << "x";
        return folder_ / name;
    }
    const test::TemporaryFolder folder_;
};

// The comparison follows the file as well as the spelling. Letter case, a .. step and a symbolic
// link all lead to the list; a missing file does not.
TEST_F(OutputFolder, SameFileInAnySpelling) {
    const auto list = Touch("List.csv");
    EXPECT_TRUE(SameFileName(folder_ / "list.CSV", list));
    EXPECT_TRUE(SameFileName(folder_ / "sub" / ".." / "List.csv", list));
    fs::create_symlink(list, folder_ / "link.csv");
    EXPECT_TRUE(SameFileName(folder_ / "link.csv", list));
    EXPECT_FALSE(SameFileName(folder_ / "other.csv", list));
}

// true means the output may be written: a missing file needs nothing, and an existing one is
// deleted.
TEST_F(OutputFolder, MissingOrDeletableFileIsFine) {
    EXPECT_TRUE(DeleteExistingOutput(folder_ / "none.csv"));
    const auto file = Touch("out.csv");
    EXPECT_TRUE(DeleteExistingOutput(file));
    EXPECT_FALSE(fs::exists(file));
}

// A lock file named .~lock.<name># beside the output marks it as open elsewhere. The output is
// then kept and false is returned.
TEST_F(OutputFolder, FileOpenInAnOfficeProgramIsNotDeleted) {
    const auto file = Touch("out.csv");
    Touch(".~lock.out.csv#");
    EXPECT_FALSE(DeleteExistingOutput(file));
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(OutputFolder, FolderInPlaceOfTheFileIsNotDeleted) {
    fs::create_directory(folder_ / "out.csv");
    // A folder named like the output is refused rather than removed.
    EXPECT_FALSE(DeleteExistingOutput(folder_ / "out.csv"));
    EXPECT_TRUE(fs::is_directory(folder_ / "out.csv"));
}

TEST_F(OutputFolder, FileInAReadOnlyFolderIsNotDeleted) {
    const auto file = Touch("out.csv");
    // Takes write permission off the folder, so an ordinary user cannot unlink a file in it.
    fs::permissions(folder_.Path(),
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The superuser may delete anywhere; the check then runs in a child that gives up its rights.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running exit handlers or flushing buffers copied from the
    // parent, so only the parent reports test results.
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        ::_exit(DeleteExistingOutput(file) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: deleted, 2: could not drop rights";
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(OutputFolder, PreviewReadsTenLinesAndCountsTheirColumns) {
    std::string text = "a,b\r\n";
    for (int line = 2; line <= 9; ++line)
        text += "x\r\n";
    text += "1,2,3,4\r\n"; // the tenth line is the widest
    // The eleventh line lies beyond the preview, so its six cells do not count toward columns.
    text += "1,2,3,4,5,6\r\n";
    // Binary mode keeps the CRLF endings as written.
    std::ofstream(folder_ / "list.csv", std::ios::binary) << text;
    const ListPreview preview = ReadListPreview(folder_ / "list.csv");
    EXPECT_EQ(preview.lines.size(), kPreviewLines);
    EXPECT_EQ(preview.columns, 4u);
    EXPECT_EQ(preview.lines[0], (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(CheckListUsable(preview), StartProblem::None);
    EXPECT_THROW(ReadListPreview(folder_ / "missing.csv"), ListFileError);

    // Two empty lines, one ending in CRLF and one in LF, leave the list unusable.
    std::ofstream(folder_ / "empty.csv", std::ios::binary) << "\r\n\n";
    EXPECT_EQ(CheckListUsable(ReadListPreview(folder_ / "empty.csv")), StartProblem::ListUnusable);
}

// The list carries the name the report of out.csv would have. With no report only the output is
// compared; adding the report beside out.csv then clashes with the list.
TEST_F(OutputFolder, TheReportMayNotReplaceTheListEither) {
    const auto list = Touch("out_照会状況.csv");
    const DataLayout layout = test::FolderLayout(folder_ / "db");
    EXPECT_EQ(CheckOutputNames({folder_ / "out.csv", {}}, list, layout).problem, StartProblem::None);
    EXPECT_EQ(
        CheckOutputNames({folder_ / "out.csv", ReportFileBeside(folder_ / "out.csv")}, list, layout).problem,
        StartProblem::OutputIsList);
    // An output that is the list itself is refused even with no report.
    EXPECT_EQ(CheckOutputNames({list, {}}, list, layout).problem, StartProblem::OutputIsList);
    EXPECT_TRUE(fs::exists(list));
}

// Only the output is locked, yet the report is kept as well. Once the lock is gone, both are
// deleted.
TEST_F(OutputFolder, ClearingStopsAtTheFirstFileInUse) {
    const auto output = Touch("out.csv");
    const auto report = Touch("out_照会状況.csv");
    Touch(".~lock.out.csv#");
    EXPECT_EQ(PrepareOutputFiles({output, report}).problem, StartProblem::OutputInUse);
    EXPECT_TRUE(fs::exists(output));
    EXPECT_TRUE(fs::exists(report));
    fs::remove(folder_ / ".~lock.out.csv#");
    EXPECT_EQ(PrepareOutputFiles({output, report}).problem, StartProblem::None);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_FALSE(fs::exists(report));
}

// A data folder (QUORREL_DB_DIR) holding the reference data, an index and the settings; no run is
// going on, so the scratch file and the index's journal are not there.
class OutputNames : public OutputFolder {
protected:
    // Creates the reference data, the index and the settings in db, and the list beside db. It
    // then takes the data layout from db.
    void SetUp() override {
        fs::create_directories(folder_ / "db");
        for (const char* file : {"db/qrl_data.db", "db/qrl_corp.db", "db/qrl.ini", "list.csv"})
            Touch(file);
        layout_ = test::FolderLayout(folder_ / "db");
    }
    DataLayout layout_;
};

// Each case expects a problem, a detail naming the file concerned and, for data-file clashes, a
// failure whose file ends with that name. No case may create the output or the scratch file.
TEST_F(OutputNames, NeverAFileOfQuorrelsOwnNorTheListNorEachOther) {
    const auto in = [this](const char* name) { return folder_ / name; };
    // The links give the data files other names. Two of them point to files not made yet: the
    // scratch file and the output.
    fs::create_symlink(in("db/qrl_data.db"), in("data-link.csv"));
    fs::create_symlink(in("db/tmp.dat"), in("scratch-link.csv")); // to a file a run makes
    fs::create_symlink(in("db"), in("db-link"));
    fs::create_hard_link(in("db/qrl.ini"), in("settings-hard-link.csv"));
    fs::create_symlink(in("out.csv"), in("report-link.csv")); // to the output the run makes
    fs::create_symlink(in("list.csv"), in("list-link.csv"));
    const struct {
        const char* name;
        const char* output;
        const char* report; // "" for none
        StartProblem problem;
        const char* names; // the data file the detail names
    } cases[] = {
        {"ReportIsTheIndex", "out.csv", "db/qrl_corp.db", StartProblem::OutputIsDataFile, "db/qrl_corp.db"},
        {"ReportIsTheReferenceData",
         "out.csv",
         "db/qrl_data.db",
         StartProblem::OutputIsDataFile,
         "db/qrl_data.db"},
        {"ReportIsTheIndexJournal",
         "out.csv",
         "db/qrl_corp.db-journal",
         StartProblem::OutputIsDataFile,
         "db/qrl_corp.db-journal"},
        {"ReportIsTheNewIndex",
         "out.csv",
         "db/qrl_corp.db.new",
         StartProblem::OutputIsDataFile,
         "qrl_corp.db.new"},
        {"ReportIsTheLock", "out.csv", "db/qrl.lock", StartProblem::OutputIsDataFile, "db/qrl.lock"},
        {"ReportIsTheArrivingPage",
         "out.csv",
         "db/tmp.dat.part",
         StartProblem::OutputIsDataFile,
         "tmp.dat.part"},
        {"AnotherLetterCase", "db/QRL_CORP.DB", "", StartProblem::OutputIsDataFile, "db/qrl_corp.db"},
        {"OutputLinksToTheReferenceData",
         "data-link.csv",
         "",
         StartProblem::OutputIsDataFile,
         "db/qrl_data.db"},
        {"OutputLinksToTheScratchFileToBe",
         "scratch-link.csv",
         "",
         StartProblem::OutputIsDataFile,
         "db/tmp.dat"},
        {"ThroughALinkedFolder", "out.csv", "db-link/tmp.dat", StartProblem::OutputIsDataFile, "db/tmp.dat"},
        {"SecondNameOfTheSettings",
         "settings-hard-link.csv",
         "",
         StartProblem::OutputIsDataFile,
         "db/qrl.ini"},
        {"ReportIsTheList", "out.csv", "list.csv", StartProblem::OutputIsList, "list.csv"},
        {"ReportLinksToTheList", "out.csv", "list-link.csv", StartProblem::OutputIsList, "list.csv"},
        {"ReportLinksToTheOutputToBe", "out.csv", "report-link.csv", StartProblem::OutputIsReport, "out.csv"},
        {"ReportIsTheOutput", "out.csv", "OUT.csv", StartProblem::OutputIsReport, "out.csv"},
        {"OtherFilesOfTheDataFolderAreFine",
         "db/result.csv",
         "db/result_照会状況.csv",
         StartProblem::None,
         ""},
        {"NoReport", "out.csv", "", StartProblem::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty report text means no report, passed as an empty path.
        const OutputFiles files{in(c.output), *c.report ? in(c.report) : fs::path()};
        const OutputCheck check = CheckOutputNames(files, in("list.csv"), layout_);
        EXPECT_EQ(check.problem, c.problem);
        EXPECT_NE(check.detail.find(c.names), std::string::npos) << check.detail;
        EXPECT_EQ(check.detail.empty(), c.problem == StartProblem::None) << check.detail;
        if (c.problem == StartProblem::OutputIsDataFile) {
            EXPECT_TRUE(check.failure.file.string().ends_with(c.names))
                << check.failure.file; // for the window
        }
    }
    // The links to files a run makes were followed without the files being made.
    EXPECT_FALSE(fs::exists(in("out.csv")));
    EXPECT_FALSE(fs::exists(in("db/tmp.dat")));
}

// The files are deleted only when both can be made again: the output of an earlier run is not lost to
// a report that cannot be written, nor the other way round.
TEST_F(OutputFolder, NothingIsDeletedUnlessBothFilesCanBeMade) {
    fs::create_directory(folder_ / "folder.csv");
    // A named pipe serves as the report. Nothing here opens it for writing, since that would wait
    // for a reader.
    ASSERT_EQ(::mkfifo((folder_ / "pipe.csv").c_str(), 0600), 0);
    // "{}" stands for the folder. The window names the file concerned beside the message, except for
    // the output's own problems, of which it always showed the message alone.
    const struct {
        const char* name;
        const char* output;
        const char* report;
        const char* officeHas; // a file an office program has open
        StartProblem problem;
        const char* detail;
        FailureCause cause;
        const char* failedFile; // "" when the window shows the message alone
    } cases[] = {
        {"ReportFolderMissing",
         "out.csv",
         "nosuch/rep.csv",
         "",
         StartProblem::OutputNotCreatable,
         "The report file {}nosuch/rep.csv cannot be created: No such file or directory.",
         FailureCause::NotFound,
         "nosuch/rep.csv"},
        {"OutputFolderMissing",
         "nosuch/out.csv",
         "rep.csv",
         "",
         StartProblem::OutputNotCreatable,
         "The output file {}nosuch/out.csv cannot be created: No such file or directory.",
         FailureCause::NotFound,
         "nosuch/out.csv"},
        {"ReportOpenInAnOfficeProgram",
         "out.csv",
         "rep.csv",
         "rep.csv",
         StartProblem::OutputInUse,
         "The report file {}rep.csv cannot be replaced: another program has it open",
         FailureCause::InUse,
         "rep.csv"},
        {"OutputOpenInAnOfficeProgram",
         "out.csv",
         "rep.csv",
         "out.csv",
         StartProblem::OutputInUse,
         "The output file {}out.csv cannot be replaced: another program has it open",
         FailureCause::Other,
         ""},
        {"ReportIsAFolder",
         "out.csv",
         "folder.csv",
         "",
         StartProblem::OutputInUse,
         "it is a folder",
         FailureCause::NotRegularFile,
         "folder.csv"},
        {"ReportIsAPipe",
         "out.csv",
         "pipe.csv",
         "",
         StartProblem::OutputInUse,
         "a pipe or a device",
         FailureCause::NotRegularFile,
         "pipe.csv"},
    };
    // Replaces {} in an expected detail with the temporary folder's path and a slash.
    const auto inFolder = [this](std::string text) {
        if (const auto at = text.find("{}"); at != std::string::npos)
            text.replace(at, 2, folder_.Path().string() + "/");
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto output = folder_ / c.output;
        const auto report = folder_ / c.report;
        // The earlier output is written only where its folder exists, so in the missing-folder
        // cases it stays missing.
        if (fs::exists(output.parent_path()))
            std::ofstream(output) << "earlier output";
        // An existing report is skipped, so folder.csv and pipe.csv stay as they are; writing to
        // the pipe would block.
        if (fs::exists(report.parent_path()) && !fs::exists(report))
            std::ofstream(report) << "earlier report";
        // The lock file for the case's office file, made only when the case names one.
        const fs::path officeLock = folder_ / (std::string(".~lock.") + c.officeHas + "#");
        if (*c.officeHas)
            Touch(officeLock.filename().string());
        // Both files are checked before either is deleted. The expected cause and file show which
        // of the two failed.
        const OutputCheck check = PrepareOutputFiles({output, report});
        EXPECT_EQ(check.problem, c.problem);
        EXPECT_NE(check.detail.find(inFolder(c.detail)), std::string::npos) << check.detail;
        EXPECT_EQ(check.failure.cause, c.cause);
        // An empty expected name means the failure names no file.
        EXPECT_EQ(check.failure.file, *c.failedFile ? folder_ / c.failedFile : fs::path());
        // Every regular file still begins with the earlier text, so nothing was deleted or cut
        // short.
        for (const auto& file : {output, report}) {
            if (fs::is_regular_file(file)) {
                EXPECT_TRUE(test::ReadBytes(file).starts_with("earlier")) << file;
            }
        }
        if (*c.officeHas)
            fs::remove(officeLock);
        // Removing both files lets each case start afresh.
        fs::remove(folder_ / "out.csv");
        fs::remove(folder_ / "rep.csv");
    }
    // The folder given as a report is still a folder.
    EXPECT_TRUE(fs::is_directory(folder_ / "folder.csv"));

    // An earlier output and no report: both files can be made, so the output is deleted and the
    // report's trial file removed.
    std::ofstream(folder_ / "out.csv") << "earlier output";
    const OutputCheck check = PrepareOutputFiles({folder_ / "out.csv", folder_ / "rep.csv"});
    EXPECT_EQ(check.problem, StartProblem::None) << check.detail;
    EXPECT_FALSE(fs::exists(folder_ / "out.csv"));
    EXPECT_FALSE(fs::exists(folder_ / "rep.csv")) << "the trial of a missing file leaves nothing behind";
}

} // namespace
} // namespace quorrel
