#include "OutputFile.h"

#include "Cp932Text.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace quorrel {
namespace {

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OutputFile, HeaderIsCp932WithCrLf) {
    EXPECT_EQ(OutputHeader(), cp932::FromUtf8("\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n"));
}

TEST(OutputFile, LineQuotesEveryFieldAndDoublesQuotes) {
    RowFields row;
    EXPECT_EQ(OutputLine(row), "\"\",\"\",\"\",\"\"\r\n");
    row.RowCorpNo = "1234567890123";
    row.RowName = cp932::FromUtf8("株式会社\"あ,お\"ば");
    row.RowAddress = cp932::FromUtf8("ソ表");
    row.RowSourceUrl = "https://x/";
    row.RowPref = "not written";
    EXPECT_EQ(OutputLine(row),
              cp932::FromUtf8("\"1234567890123\",\"株式会社\"\"あ,お\"\"ば\",\"ソ表\",\"https://x/\"\r\n"));
}

TEST(OutputFile, WritesHeaderAndRows) {
    const auto folder = std::filesystem::path(testing::TempDir()) / "output-file-test";
    std::filesystem::create_directories(folder);
    const auto file = folder / "out.csv";
    std::ofstream(file) << "previous content that must go";
    RowFields row;
    row.RowName = "a";
    {
        OutputFile output(file);
        output.WriteRow(row);
        EXPECT_EQ(ReadBytes(file), OutputHeader() + OutputLine(row)) << "each row reaches the file at once";
        output.WriteRow(row);
        output.Close();
    }
    EXPECT_EQ(ReadBytes(file), OutputHeader() + OutputLine(row) + OutputLine(row));
    std::filesystem::remove_all(folder);
}

TEST(OutputFile, FolderThatDoesNotExistIsAnError) {
    EXPECT_THROW(OutputFile(std::filesystem::path(testing::TempDir()) / "no-such-folder" / "out.csv"),
                 OutputFileError);
}

TEST(OutputFile, WriteErrorIsReported) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    EXPECT_THROW(
        {
            OutputFile output("/dev/full");
            output.WriteRow(RowFields{});
        },
        OutputFileError);
}

} // namespace
} // namespace quorrel
