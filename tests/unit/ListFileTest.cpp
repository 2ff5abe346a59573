/*
 * Tests how list files are split and read. SplitListLines and SplitListFields are table-driven
 * with named parameters; they work on raw bytes, so cp932 second bytes of 0x5C, lone lead bytes
 * and half-width katakana pass through untouched. ReadListFile is tested on real files. It chooses
 * UTF-8 or cp932 from the first kEncodingSampleBytes, converts UTF-8 to cp932 and records lossy
 * lines. It stops at a NUL and reports that line, reads only what a preview needs, and throws
 * ListFileError naming the file and cause.
 */
#include "engine/ListFile.h"

#include "base/Cp932Text.h"
#include "tests/support/TemporaryFolder.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace quorrel {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

struct LinesCase {
    const char* name;
    std::string text;
    Lines lines;
};

// Prints only the case name, which PrintToStringParamName then uses as the test name, so each name
// must be unique and a valid identifier.
void PrintTo(const LinesCase& c, std::ostream* out) {
    *out << c.name;
}

class SplitLinesCase : public testing::TestWithParam<LinesCase> {};

TEST_P(SplitLinesCase, SplitsAtEveryKindOfBreak) {
    EXPECT_EQ(SplitListLines(GetParam().text), GetParam().lines);
}

// Each of CRLF, CR and LF is one break, and a break at the end adds no empty line, though a lone
// break yields one. LF followed by CR is two breaks, so a\n\rb gives a, an empty line, then b. A
// NUL ends the text and everything after it is dropped.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitLinesCase,
    testing::Values(LinesCase{"EmptyText", "", {}}, LinesCase{"OneLineWithoutBreak", "a", {"a"}},
                    LinesCase{"CrLfCrAndLf", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
                    LinesCase{"BreakEndsTheLastLine", "a\r\n", {"a"}},
                    LinesCase{"EmptyLineAtTheEnd", "a\n\n", {"a", ""}}, LinesCase{"BreakOnly", "\n", {""}},
                    LinesCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                    LinesCase{"CrThenCrLf", "a\r\r\nb", {"a", "", "b"}},
                    LinesCase{"NulEndsTheText", "a\nb\0c\nd"s, {"a", "b"}}, LinesCase{"NulFirst", "\0a"s, {}},
                    LinesCase{"TrailBytes5CStay", "\x95\x5C\n\x83\x5C", {"\x95\x5C", "\x83\x5C"}}),
    testing::PrintToStringParamName());

struct FieldsCase {
    const char* name;
    std::string line;
    Lines fields;
};

void PrintTo(const FieldsCase& c, std::ostream* out) {
    *out << c.name;
}

class SplitFieldsCase : public testing::TestWithParam<FieldsCase> {};

// Blanks are kept, and a quote opens a field only at its start. Doubled quotes stand for one
// quote, and a missing closing quote takes the rest of the line. Text after a closing quote starts
// a new field, so "ab"cd,e splits into ab, cd and e. An empty line has no fields, but two quotes
// make one empty field.
TEST_P(SplitFieldsCase, FollowsTheQuotingRules) {
    EXPECT_EQ(SplitListFields(GetParam().line), GetParam().fields) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitFieldsCase,
    testing::Values(FieldsCase{"EmptyLine", "", {}}, FieldsCase{"OneField", "a", {"a"}},
                    FieldsCase{"ThreeFields", "a,b,c", {"a", "b", "c"}},
                    FieldsCase{"BlanksAreContent", " a , b ", {" a ", " b "}},
                    FieldsCase{"TrailingComma", "a,", {"a", ""}}, FieldsCase{"CommaOnly", ",", {"", ""}},
                    FieldsCase{"LeadingCommas", ",,a", {"", "", "a"}},
                    FieldsCase{"TrailingCommas", "a,,", {"a", "", ""}},
                    FieldsCase{"QuotedComma", "\"a,b\",c", {"a,b", "c"}},
                    FieldsCase{"DoubledQuotes", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
                    FieldsCase{"EmptyQuotedField", "\"\"", {""}},
                    FieldsCase{"EmptyQuotedFieldAndComma", "\"\",", {"", ""}},
                    FieldsCase{"OnlyADoubledQuote", "\"\"\"\"", {"\""}},
                    FieldsCase{"NoClosingQuote", "\"open,field", {"open,field"}},
                    FieldsCase{"DoubledQuoteAtTheEnd", "\"open\"\"", {"open\""}},
                    FieldsCase{"LoneQuote", "\"", {""}},
                    FieldsCase{"TextAfterAClosingQuote", "\"ab\"cd,e", {"ab", "cd", "e"}},
                    FieldsCase{"BlankAfterAClosingQuote", "\"ab\" ,e", {"ab", " ", "e"}},
                    FieldsCase{"QuotedFieldAndTrailingComma", "\"ab\",", {"ab", ""}},
                    FieldsCase{"QuoteInsideAPlainField", "a\"b,c", {"a\"b", "c"}},
                    FieldsCase{"ShortFieldEndingInADoubledQuote", "\"a\"\"", {"a\""}},
                    // 表 and ソ end in 0x5C; 0x81 without a second byte stands alone before a comma.
                    FieldsCase{"TrailBytes5CStay",
                               "\x95\x5C,\"\x83\x5C\",\x83\x5C\x83\x5C",
                               {"\x95\x5C", "\x83\x5C", "\x83\x5C\x83\x5C"}},
                    FieldsCase{"LoneLeadByteBeforeAComma", "\x81,\"\x81\"", {"\x81", "\x81"}},
                    FieldsCase{"HalfWidthKatakana", "\xB1,\xDF", {"\xB1", "\xDF"}}),
    testing::PrintToStringParamName());

class ListFileOnDisk : public testing::Test {
protected:
    // Always writes list.csv in binary, replacing the previous contents, so each returned path
    // must be read before the next Write.
    std::filesystem::path Write(const std::string& bytes) {
        const auto file = folder_ / "list.csv";
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    const test::TemporaryFolder folder_;
};

// The default reads the whole file; any smaller value is a preview of that many lines.
Lines ReadLines(const std::filesystem::path& file,
                std::size_t maxLines = std::numeric_limits<std::size_t>::max()) {
    return ReadListFile(file, maxLines).lines;
}

TEST_F(ListFileOnDisk, Cp932IsTakenAsItStands) {
    const std::string name = "\x8A\x94\x8E\xAE\x89\xEF\x8E\xD0"; // 株式会社
    const auto file = Write(name + ",\x95\x5C\r\n\"a\"\"b\",c\r\n\r\n");
    // Lines come back as raw cp932 bytes with quotes left in place. The empty line before the
    // final CRLF is kept, and previews of one and zero lines cut the result short.
    EXPECT_EQ(ReadLines(file), (Lines{name + ",\x95\x5C", "\"a\"\"b\",c", ""}));
    EXPECT_EQ(ReadLines(file, 1), (Lines{name + ",\x95\x5C"}));
    EXPECT_EQ(ReadLines(file, 0), Lines{});
}

TEST_F(ListFileOnDisk, Utf8IsConvertedLineByLine) {
    const Lines expected{cp932::FromUtf8("株式会社テスト,東京都"), "x,y"};
    EXPECT_EQ(ReadLines(Write("株式会社テスト,東京都\nx,y\n")), expected);
    EXPECT_EQ(ReadLines(Write("\xEF\xBB\xBF株式会社テスト,東京都\r\nx,y")), expected); // mark dropped
    // A mark decides even when a line is not valid UTF-8; the broken byte becomes "?".
    const ListText broken = ReadListFile(Write("\xEF\xBB\xBF"
                                               "ok\na\xFF\n"));
    // The invalid byte becomes "?" in lines. lossyLines maps the zero-based index 1 to the same
    // line, with kLostCharacter where the loss was.
    EXPECT_EQ(broken.lines, (Lines{"ok", "a?"}));
    EXPECT_EQ(broken.lossyLines,
              (std::map<std::size_t, std::string>{{1, std::string("a").append(kLostCharacter)}}));
    // A mark alone is not ASCII text to keep: an ASCII file stays as it is.
    EXPECT_EQ(ReadLines(Write("\xEF\xBB\xBF")), Lines{});
}

TEST_F(ListFileOnDisk, TextThatIsNotUtf8StaysCp932) {
    // 0xE3 0x81 is a kanji in cp932 and the start of a three-byte character in UTF-8, which "A"
    // cannot continue.
    const std::string bytes = "\xE3\x81"
                              "A,\x83\x65\n";
    EXPECT_EQ(ReadLines(Write(bytes)),
              (Lines{"\xE3\x81"
                     "A,\x83\x65"}));
}

TEST_F(ListFileOnDisk, NulEndsTheTextAndSaysInWhichLine) {
    const struct {
        const char* name;
        std::string bytes;
        std::size_t maxLines;
        Lines lines;
        std::size_t nulLine; // 0: none read
    } cases[] = {
        {"NulInTheSecondLine", "a,b\nc\0d\ne\n"s, 10, {"a,b", "c"}, 2},
        {"PreviewEndsBeforeTheNul", "a,b\nc\0d\ne\n"s, 1, {"a,b"}, 0},
        {"NulFirst", "\0a\n"s, 10, {}, 1},
        {"NulAfterACr", "a\r\0\nb"s, 10, {"a"}, 2},
        {"NulAfterTheLastBreak", "a\r\n\0"s, 10, {"a"}, 2},
        {"NoNul", "a\nb\n"s, 10, {"a", "b"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ListText list = ReadListFile(Write(c.bytes), c.maxLines);
        EXPECT_EQ(list.lines, c.lines) << testing::PrintToString(c.bytes);
        EXPECT_EQ(list.nulLine, c.nulLine) << testing::PrintToString(c.bytes);
    }
}

TEST_F(ListFileOnDisk, PreviewAndRunDecideTheEncodingOnTheSameFirstBytes) {
    // UTF-8 in the first 64 KiB, a cp932 line after them: both reads take the list as UTF-8, and the
    // late cp932 bytes become "?" in a line marked lossy.
    std::string bytes = "東京,1\n大阪,2\n";
    // Pads with ASCII lines until the sample is full, so the cp932 line added next lies past it.
    while (bytes.size() < kEncodingSampleBytes)
        bytes += "abcdefghijklmnopqrstuvwxyz,0123456789\n";
    bytes += "\x83\x65,3\n";
    const auto file = Write(bytes);
    const Lines preview = ReadLines(file, 2);
    const ListText all = ReadListFile(file);
    EXPECT_EQ(preview, (Lines{cp932::FromUtf8("東京,1"), cp932::FromUtf8("大阪,2")}));
    ASSERT_GE(all.lines.size(), 3u);
    EXPECT_EQ(all.lines[0], preview[0]);
    // The late line is still read as UTF-8: its invalid byte becomes "?" and the line is recorded
    // as lossy under its last index.
    EXPECT_EQ(all.lines.back(), "?e,3");
    EXPECT_EQ(
        all.lossyLines,
        (std::map<std::size_t, std::string>{{all.lines.size() - 1, std::string(kLostCharacter) + "e,3"}}));

    // The same cp932 line within the first bytes: both reads keep the bytes as they are.
    const auto early = Write("\x83\x65,3\n東京,1\n");
    // Here the cp932 bytes fall within the sample and decide for the whole file, so the later
    // UTF-8 line is kept as raw bytes, unconverted.
    EXPECT_EQ(ReadLines(early, 1), Lines{"\x83\x65,3"});
    EXPECT_EQ(ReadLines(early)[1], "東京,1");

    // A UTF-8 character cut by the end of the first bytes does not make them cp932.
    std::string cut(kEncodingSampleBytes - 1, 'x');
    cut += "東\n";
    EXPECT_EQ(ReadLines(Write(cut)).back(),
              cp932::FromUtf8(std::string(kEncodingSampleBytes - 1, 'x') + "東"));
}

TEST_F(ListFileOnDisk, PreviewStopsReadingOnceItsLinesAreComplete) {
    // Ten lines and far more after them: the preview reads its lines and the encoding sample only.
    std::string bytes;
    // About 32 MiB of identical lines, far more than a ten-line preview and the encoding sample
    // need.
    while (bytes.size() < 32 * 1024 * 1024)
        bytes += "name,address,1234567890123\n";
    const auto file = Write(bytes);
    // Reads the rchar counter from /proc/self/io, the bytes this process has read so far, and
    // returns 0 when the counter is absent.
    const auto readSoFar = [] {
        std::ifstream io("/proc/self/io");
        std::string key;
        std::size_t value = 0;
        while (io >> key >> value)
            if (key == "rchar:")
                return value;
        return std::size_t{0};
    };
    const std::size_t before = readSoFar();
    EXPECT_EQ(ReadLines(file, 10), Lines(10, "name,address,1234567890123"));
    // Under 1 MiB read in total shows the preview did not scan the whole file.
    EXPECT_LT(readSoFar() - before, 1024u * 1024u);
}

TEST_F(ListFileOnDisk, PipesAndDevicesAreRefusedWithoutWaiting) {
    // A named pipe without a writer would block a plain open for good.
    const auto fifo = folder_ / "pipe.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO with no writer and /dev/null are both not regular files. Each must be refused with
    // NotRegularFile rather than opened, which for the FIFO would block.
    for (const auto& file : {fifo, std::filesystem::path("/dev/null")}) {
        try {
            ReadListFile(file, 10);
            ADD_FAILURE() << "no error for " << file;
        } catch (const ListFileError& error) {
            EXPECT_NE(std::string(error.what()).find("not a regular file"), std::string::npos)
                << error.what();
            EXPECT_EQ(error.Detail().cause, FailureCause::NotRegularFile);
        }
    }
}

TEST_F(ListFileOnDisk, OpeningFailuresSayWhichFileAndWhy) {
    // Each failure must name the file and the system's reason in its message, and carry the same
    // file and cause in Detail.
    const auto expectError =
        [](const std::filesystem::path& file, const std::string& why, FailureCause cause) {
            try {
                ReadLines(file, 10);
                ADD_FAILURE() << "no error for " << file;
            } catch (const ListFileError& error) {
                const std::string message = error.what();
                EXPECT_NE(message.find(file.string()), std::string::npos) << message;
                EXPECT_NE(message.find(why), std::string::npos) << message;
                EXPECT_EQ(error.Detail().cause, cause) << message;
                EXPECT_EQ(error.Detail().file, file);
            }
        };
    expectError(folder_ / "missing.csv", "No such file", FailureCause::NotFound);
    expectError(folder_.Path(), "folder", FailureCause::NotRegularFile);
    // Skipped as root, because root can read a file that grants no permissions.
    if (::geteuid() != 0) { // root reads any file
        const auto file = Write("a\n");
        std::filesystem::permissions(file, std::filesystem::perms::none);
        expectError(file, "Permission denied", FailureCause::NoPermission);
    }
}

} // namespace
} // namespace quorrel
