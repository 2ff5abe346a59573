#include "ListFile.h"

#include "Cp932Text.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quorrel {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

struct LinesCase {
    std::string text;
    Lines lines;
};

class SplitLinesCase : public testing::TestWithParam<LinesCase> {};

TEST_P(SplitLinesCase, SplitsAtEveryKindOfBreak) {
    EXPECT_EQ(SplitListLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitLinesCase,
    testing::Values(LinesCase{"", {}}, LinesCase{"a", {"a"}}, LinesCase{"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
                    LinesCase{"a\r\n", {"a"}}, LinesCase{"a\n\n", {"a", ""}}, LinesCase{"\n", {""}},
                    LinesCase{"a\n\rb", {"a", "", "b"}}, // LF CR is two breaks
                    LinesCase{"a\r\r\nb", {"a", "", "b"}}, LinesCase{"a\nb\0c\nd"s, {"a", "b"}},
                    LinesCase{"\0a"s, {}}, LinesCase{"\x95\x5C\n\x83\x5C", {"\x95\x5C", "\x83\x5C"}}));

struct FieldsCase {
    std::string line;
    Lines fields;
};

class SplitFieldsCase : public testing::TestWithParam<FieldsCase> {};

TEST_P(SplitFieldsCase, FollowsTheQuotingRules) {
    EXPECT_EQ(SplitListFields(GetParam().line), GetParam().fields) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitFieldsCase,
    testing::Values(FieldsCase{"", {}}, FieldsCase{"a", {"a"}}, FieldsCase{"a,b,c", {"a", "b", "c"}},
                    FieldsCase{" a , b ", {" a ", " b "}}, // blanks are content
                    FieldsCase{"a,", {"a", ""}}, FieldsCase{",", {"", ""}}, FieldsCase{",,a", {"", "", "a"}},
                    FieldsCase{"a,,", {"a", "", ""}}, FieldsCase{"\"a,b\",c", {"a,b", "c"}},
                    FieldsCase{"\"say \"\"hi\"\"\"", {"say \"hi\""}}, FieldsCase{"\"\"", {""}},
                    FieldsCase{"\"\",", {"", ""}}, FieldsCase{"\"\"\"\"", {"\""}},
                    FieldsCase{"\"open,field", {"open,field"}},  // no closing quote
                    FieldsCase{"\"open\"\"", {"open\""}},        // doubled quote at the end
                    FieldsCase{"\"", {""}},                      // a lone quote
                    FieldsCase{"\"ab\"cd,e", {"ab", "cd", "e"}}, // text after a closing quote
                    FieldsCase{"\"ab\" ,e", {"ab", " ", "e"}}, FieldsCase{"\"ab\",", {"ab", ""}},
                    FieldsCase{"a\"b,c", {"a\"b", "c"}}, // a quote inside a plain field
                    FieldsCase{"\"a\"\"", {"a\""}},
                    // 表 and ソ end in 0x5C; 0x81 without a second byte stands alone before a comma.
                    FieldsCase{"\x95\x5C,\"\x83\x5C\",\x83\x5C\x83\x5C",
                               {"\x95\x5C", "\x83\x5C", "\x83\x5C\x83\x5C"}},
                    FieldsCase{"\x81,\"\x81\"", {"\x81", "\x81"}},
                    FieldsCase{"\xB1,\xDF", {"\xB1", "\xDF"}})); // half-width katakana

class ListFileOnDisk : public testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("quorrel-listfile-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(folder_ / "list.csv", std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path Write(const std::string& bytes) {
        const auto file = folder_ / "list.csv";
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    std::filesystem::path folder_;
};

TEST_F(ListFileOnDisk, Cp932IsTakenAsItStands) {
    const std::string name = "\x8A\x94\x8E\xAE\x89\xEF\x8E\xD0"; // 株式会社
    const auto file = Write(name + ",\x95\x5C\r\n\"a\"\"b\",c\r\n\r\n");
    EXPECT_EQ(ReadListLines(file), (Lines{name + ",\x95\x5C", "\"a\"\"b\",c", ""}));
    EXPECT_EQ(ReadListLines(file, 1), (Lines{name + ",\x95\x5C"}));
    EXPECT_EQ(ReadListLines(file, 0), Lines{});
}

TEST_F(ListFileOnDisk, Utf8IsConvertedLineByLine) {
    const Lines expected{cp932::FromUtf8("株式会社テスト,東京都"), "x,y"};
    EXPECT_EQ(ReadListLines(Write("株式会社テスト,東京都\nx,y\n")), expected);
    EXPECT_EQ(ReadListLines(Write("\xEF\xBB\xBF株式会社テスト,東京都\r\nx,y")), expected); // mark dropped
    // A mark decides even when a line is not valid UTF-8; the broken byte becomes "?".
    EXPECT_EQ(ReadListLines(Write("\xEF\xBB\xBF"
                                  "a\xFF\n")),
              Lines{"a?"});
    // A mark alone is not ASCII text to keep: an ASCII file stays as it is.
    EXPECT_EQ(ReadListLines(Write("\xEF\xBB\xBF")), Lines{});
}

TEST_F(ListFileOnDisk, TextThatIsNotUtf8StaysCp932) {
    // 0xE3 0x81 is a kanji in cp932 and the start of a three-byte character in UTF-8, which "A"
    // cannot continue.
    const std::string bytes = "\xE3\x81"
                              "A,\x83\x65\n";
    EXPECT_EQ(ReadListLines(Write(bytes)), (Lines{"\xE3\x81"
                                                  "A,\x83\x65"}));
}

TEST_F(ListFileOnDisk, NulEndsTheText) {
    EXPECT_EQ(ReadListLines(Write("a,b\nc\0d\ne\n"s)), (Lines{"a,b", "c"}));
}

TEST_F(ListFileOnDisk, PartialReadDecidesTheEncodingOnTheLinesItRead) {
    // UTF-8 lines first, a cp932 byte after them: the preview of two lines reads UTF-8, the full
    // read sees the whole file is not UTF-8 and keeps the bytes.
    std::string bytes = "東京,1\n大阪,2\n";
    bytes += std::string(200 * 1024, 'x') + "\n\x83\x65\n";
    const auto file = Write(bytes);
    EXPECT_EQ(ReadListLines(file, 2), (Lines{cp932::FromUtf8("東京,1"), cp932::FromUtf8("大阪,2")}));
    const Lines all = ReadListLines(file);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], "東京,1"); // the UTF-8 bytes, unconverted
    EXPECT_EQ(all[3], "\x83\x65");
}

TEST_F(ListFileOnDisk, PreviewStopsReadingOnceItsLinesAreComplete) {
    // A pipe whose writer offers far more than the preview needs: the reader must close it early.
    const auto fifo = folder_ / "list.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::signal(SIGPIPE, SIG_IGN);
    constexpr std::size_t kOffered = 256 * 1024 * 1024;
    std::atomic<std::size_t> written = 0;
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const std::string chunk = [] {
            std::string lines;
            while (lines.size() < 64 * 1024) {
                lines += "name,address,1234567890123\n";
            }
            return lines;
        }();
        while (fd >= 0 && written < kOffered) {
            const ssize_t n = ::write(fd, chunk.data(), chunk.size());
            if (n <= 0) {
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    });
    const Lines lines = ReadListLines(fifo, 10);
    writer.join();
    EXPECT_EQ(lines, Lines(10, "name,address,1234567890123"));
    EXPECT_LT(written.load(), kOffered);
}

TEST_F(ListFileOnDisk, OpeningFailuresSayWhichFileAndWhy) {
    const auto expectError = [](const std::filesystem::path& file, const std::string& why) {
        try {
            ReadListLines(file, 10);
            ADD_FAILURE() << "no error for " << file;
        } catch (const ListFileError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(file.string()), std::string::npos) << message;
            EXPECT_NE(message.find(why), std::string::npos) << message;
        }
    };
    expectError(folder_ / "missing.csv", "No such file");
    expectError(folder_, "folder");
    if (::geteuid() != 0) { // root reads any file
        const auto file = Write("a\n");
        std::filesystem::permissions(file, std::filesystem::perms::none);
        expectError(file, "Permission denied");
    }
}

} // namespace
} // namespace quorrel
