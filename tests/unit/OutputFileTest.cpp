/*
 * Tests the CSV text and file writing for the output list and the lookup report. Every line is
 * cp932 text ending in CRLF, with each field quoted and inner quotes doubled. The report also
 * turns each LookupState into its display name. OutputFile is checked to replace earlier content,
 * to put each row into the file as soon as WriteRow returns, and to throw OutputFileError with the
 * file, a non-empty system text and a cause. CauseOfWriting runs the open, write and close
 * sequence and returns the cause it catches.
 */
#include "engine/OutputFile.h"

#include "base/Cp932Text.h"
#include "engine/ReportFile.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace quorrel {
namespace {

using test::ReadBytes;

TEST(OutputFile, HeaderIsCp932WithCrLf) {
    EXPECT_EQ(OutputHeader(), cp932::FromUtf8("\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n"));
}

TEST(OutputFile, LineQuotesEveryFieldAndDoublesQuotes) {
    RowFields row;
    // A default row still gives four quoted empty fields, so the column count never depends on the
    // content.
    EXPECT_EQ(OutputLine(row), "\"\",\"\",\"\",\"\"\r\n");
    row.RowCorpNo = "1234567890123";
    // The quotes in the name are doubled and its comma stays inside the quoted field, so it does
    // not split the column.
    row.RowName = cp932::FromUtf8("株式会社\"あ,お\"ば");
    row.RowAddress = cp932::FromUtf8("ソ表");
    row.RowSourceUrl = "https://x/";
    // RowPref is not one of the four written columns, so its value must not appear in the line.
    row.RowPref = "not written";
    EXPECT_EQ(OutputLine(row),
              cp932::FromUtf8("\"1234567890123\",\"株式会社\"\"あ,お\"\"ば\",\"ソ表\",\"https://x/\"\r\n"));
}

TEST(ReportFile, LinesQuoteEveryFieldInCp932) {
    EXPECT_EQ(ReportHeader(), cp932::FromUtf8("\"行\",\"状態\",\"法人番号\",\"候補数\",\"備考\"\r\n"));
    EXPECT_EQ(
        ReportLine(12, "7000012050002", {LookupState::MatchClosed, 1, cp932::FromUtf8("閉鎖 2020-03-31")}),
        cp932::FromUtf8("\"12\",\"一致（閉鎖）\",\"7000012050002\",\"1\",\"閉鎖 2020-03-31\"\r\n"));
    // An empty corporate number and a missing candidate count (nullopt) both come out as empty
    // quoted fields.
    EXPECT_EQ(ReportLine(3, "", {LookupState::NotFound, std::nullopt, cp932::FromUtf8("応答なし")}),
              cp932::FromUtf8("\"3\",\"該当なし\",\"\",\"\",\"応答なし\"\r\n"));
    // The loop casts 0 to kLookupStateCount-1 to LookupState, so it needs the enumerators numbered
    // in this order. The seven names here must cover every state.
    const char* states[] = {"一致", "一致（閉鎖）", "複数候補", "該当なし", "番号一致", "番号なし", "対象外"};
    for (int i = 0; i < kLookupStateCount; ++i)
        EXPECT_EQ(LookupStateText(static_cast<LookupState>(i)), cp932::FromUtf8(states[i]));
}

TEST(OutputFile, WritesHeaderAndRows) {
    const test::TemporaryFolder folder;
    const auto file = folder / "out.csv";
    // Content written beforehand proves that opening the output truncates the file rather than
    // appending to it.
    std::ofstream(file) << "previous content that must go";
    RowFields row;
    row.RowName = "a";
    {
        OutputFile output(file);
        output.WriteRow(row);
        // The file is read before Close, so this fails if WriteRow leaves the row buffered.
        EXPECT_EQ(ReadBytes(file), OutputHeader() + OutputLine(row)) << "each row reaches the file at once";
        output.WriteRow(row);
        output.Close();
    }
    EXPECT_EQ(ReadBytes(file), OutputHeader() + OutputLine(row) + OutputLine(row));
}

// The cause of an output file's failure, as the window words it.
FailureCause CauseOfWriting(const std::filesystem::path& file) {
    try {
        OutputFile output(file);
        output.WriteRow(RowFields{});
        output.Close();
    } catch (const OutputFileError& error) {
        EXPECT_EQ(error.Detail().file, file);
        EXPECT_FALSE(error.Detail().systemText.empty());
        return error.Detail().cause;
    }
    // This is reached only when no OutputFileError was thrown. Returning Other makes the caller's
    // comparison fail as well.
    ADD_FAILURE() << "no error for " << file;
    return FailureCause::Other;
}

TEST(OutputFile, FolderThatDoesNotExistIsAnError) {
    const test::TemporaryFolder folder;
    EXPECT_EQ(CauseOfWriting(folder / "no-such-folder" / "out.csv"), FailureCause::NotFound);
    // Opening the test folder itself as the output file must fail with NotRegularFile, not with
    // NotFound.
    EXPECT_EQ(CauseOfWriting(folder.Path()), FailureCause::NotRegularFile);
}

TEST(OutputFile, WriteErrorIsReported) {
    // Writes to /dev/full fail for lack of space, so the write or the close must report NoSpace.
    // Systems without the device skip the test.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(CauseOfWriting("/dev/full"), FailureCause::NoSpace);
}

} // namespace
} // namespace quorrel
