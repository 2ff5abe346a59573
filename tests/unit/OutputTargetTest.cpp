/*
 * Tests the naming of the output and report files and the checks made before an existing output is
 * deleted. WithCsvExtension keeps a name whose last extension is .csv in any letter case and
 * otherwise appends ".csv". ReportFileBeside puts "_照会状況" before the output's extension. The
 * OutputFolder fixture gives each test a fresh folder that is named after the process id and the
 * test name. SameFileName and DeleteExistingOutput are run against real files, a symlink, a lock
 * file, a directory and a read-only folder.
 */
#include "engine/OutputTarget.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorrel {
namespace {

namespace fs = std::filesystem;

TEST(OutputTarget, CsvExtensionIsAppendedUnlessPresent) {
    const struct {
        const char* chosen;
        const char* used;
    } cases[] = {
        {"/tmp/out.csv", "/tmp/out.csv"},
        {"/tmp/out.CSV", "/tmp/out.CSV"},
        {"/tmp/out.Csv", "/tmp/out.Csv"},
        {"/tmp/out", "/tmp/out.csv"},
        {"/tmp/out.txt", "/tmp/out.txt.csv"},
        {"/tmp/out.csv.bak", "/tmp/out.csv.bak.csv"},
        {"/tmp/dir.csv/out", "/tmp/dir.csv/out.csv"},
        {"/tmp/.csv", "/tmp/.csv"},
        {"out.", "out..csv"},
        {"法人番号抽出リスト", "法人番号抽出リスト.csv"},
    };
    // Only the last extension counts: "out.csv.bak" and "out.txt" get ".csv" appended. A ".csv" in
    // a directory name does not count, while a file named just ".csv" keeps its name.
    for (const auto& c : cases)
        EXPECT_EQ(WithCsvExtension(c.chosen).string(), c.used) << c.chosen;
}

TEST(OutputTarget, ReportLiesBesideTheOutput) {
    const struct {
        const char* output;
        const char* report;
    } cases[] = {
        {"/tmp/法人番号抽出リスト.csv", "/tmp/法人番号抽出リスト_照会状況.csv"},
        {"/tmp/out.CSV", "/tmp/out_照会状況.CSV"},
        {"/tmp/out.txt.csv", "/tmp/out.txt_照会状況.csv"},
        {"/tmp/.csv", "/tmp/_照会状況.csv"},
        {"/tmp/dir.csv/out", "/tmp/dir.csv/out_照会状況"},
    };
    // The suffix goes before the extension and keeps its case, as in "out_照会状況.CSV". For
    // "/tmp/.csv" the whole name is the extension, which gives "_照会状況.csv". A name with no
    // extension gets the suffix at its end.
    for (const auto& c : cases)
        EXPECT_EQ(ReportFileBeside(c.output).string(), c.report) << c.output;
}

class OutputFolder : public testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep the folders of parallel test processes and of separate
        // tests apart.
        folder_ =
            fs::path(testing::TempDir()) / ("output-target-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        // remove_all first clears anything left by an earlier run that had the same id.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // Owner permissions are restored first because FileInAReadOnlyFolderIsNotDeleted removes
        // write access. Without write access remove_all could not empty the folder.
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }
    fs::path Touch(const std::string& name) {
        // The temporary stream is closed at the end of this statement, so the one-byte file exists
        // when Touch returns.
        std::ofstream(folder_ / name) << "x";
        return folder_ / name;
    }
    fs::path folder_;
};

TEST_F(OutputFolder, SameFileInAnySpelling) {
    const auto list = Touch("List.csv");
    // The name matches regardless of letter case, and a path through a "sub/.." that does not
    // exist still resolves to the same file. A symlink also resolves to its target.
    EXPECT_TRUE(SameFileName(folder_ / "list.CSV", list));
    EXPECT_TRUE(SameFileName(folder_ / "sub" / ".." / "List.csv", list));
    fs::create_symlink(list, folder_ / "link.csv");
    EXPECT_TRUE(SameFileName(folder_ / "link.csv", list));
    EXPECT_FALSE(SameFileName(folder_ / "other.csv", list));
}

TEST_F(OutputFolder, MissingOrDeletableFileIsFine) {
    // A missing output counts as successfully deleted.
    EXPECT_TRUE(DeleteExistingOutput(folder_ / "none.csv"));
    const auto file = Touch("out.csv");
    EXPECT_TRUE(DeleteExistingOutput(file));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(OutputFolder, FileOpenInAnOfficeProgramIsNotDeleted) {
    const auto file = Touch("out.csv");
    // A lock file with this name beside the output makes DeleteExistingOutput refuse and leave the
    // output in place.
    Touch(".~lock.out.csv#");
    EXPECT_FALSE(DeleteExistingOutput(file));
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(OutputFolder, FolderInPlaceOfTheFileIsNotDeleted) {
    fs::create_directory(folder_ / "out.csv");
    // A directory in place of the output is reported as a failure and is not removed.
    EXPECT_FALSE(DeleteExistingOutput(folder_ / "out.csv"));
    EXPECT_TRUE(fs::is_directory(folder_ / "out.csv"));
}

TEST_F(OutputFolder, FileInAReadOnlyFolderIsNotDeleted) {
    const auto file = Touch("out.csv");
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The superuser may delete anywhere; the check then runs in a child that gives up its rights.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // setgid comes before setuid because once the user id is dropped, changing the group is no
        // longer permitted. Exit code 2 marks a failure to drop rights.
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

} // namespace
} // namespace quorrel
