/*
 * Exercises BulkCsvReader, which takes a bulk file's bytes through Feed in pieces of any size,
 * calls back once per record with its fields and the line the record began on, and reports the
 * encoding it settled on once Finish has run. It also exercises the file-name functions that give
 * a bulk file's kind, date and prefecture, and that judge whether a date is possible. Line builds
 * a record line of exactly kBulkFieldCount fields. ReadAll drives one reader over a whole byte
 * string, all at once or in fixed pieces, and collects what the callback saw. Format errors
 * surface as BulkFormatError, whose message names the file and the line and, for a bad byte, the
 * field and the bytes.
 */
#include "offline/BulkCsv.h"

#include "base/Cp932Text.h"
#include "offline/BulkFileName.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

// 30 fields: the given ones first, the rest empty.
std::string Line(const std::vector<std::string>& first, const char* end = "\r\n") {
    std::string text;
    // Fields are only joined with commas and never quoted here. Line({"1"}) is "1" followed by 29
    // commas, so a caller whose field holds a comma or a quote writes the quotes and doubled
    // quotes itself.
    for (std::size_t i = 0; i < kBulkFieldCount; ++i)
        text += (i > 0 ? "," : "") + (i < first.size() ? first[i] : std::string());
    return text + end;
}

// What one run of the reader produced, in callback order: the fields of each record, the line each
// record began on, and the encoding the reader reported after it was finished.
struct Read {
    std::vector<std::vector<std::string>> records;
    std::vector<std::size_t> lines;
    BulkCsvReader::Encoding encoding = BulkCsvReader::Encoding::Undecided;
};

// Feeds bytes in pieces of pieceSize (0: all at once).
Read ReadAll(const std::string& bytes, std::size_t pieceSize = 0) {
    Read read;
    // The callback copies each record's fields into a vector of strings that the test owns,
    // together with the line the reader gives for that record.
    BulkCsvReader reader("test.csv", [&read](const BulkRecord& record) {
        read.records.emplace_back(record.fields.begin(), record.fields.end());
        read.lines.push_back(record.line);
    });
    if (pieceSize == 0) {
        reader.Feed(bytes);
    } else {
        // Sizes of 1, 2, 3 or 7 split quoted fields, doubled quotes, multi-byte characters and CR
        // LF pairs across Feed calls. substr clamps the last piece to whatever is left.
        for (std::size_t at = 0; at < bytes.size(); at += pieceSize)
            reader.Feed(std::string_view(bytes).substr(at, pieceSize));
    }
    // Finish comes after the last piece, so a final line with no line end is still delivered, and
    // the encoding is read only after it.
    reader.Finish();
    read.encoding = reader.FileEncoding();
    return read;
}

TEST(BulkCsv, ReadsQuotedFieldsInAnyPieces) {
    // Four records over five lines. The blank second line gives no record, the fourth line ends in
    // a bare LF and the fifth has no line end, so the reported lines are 1, 3, 4 and 5. Within
    // quotes a doubled quote becomes one quote and a comma does not split the field.
    const std::string text = Line({"1", "7000012050002", "\"株式会社\"\"あ,お\"\"ば\"", "\"\"", "301"}) +
                             "\r\n" // a blank line
                             + Line({"2", "\"a,\"\"b\"\"\""}) + Line({"3", "x"}, "\n") + Line({"4"}, "");
    // Every piece size must give the same records, lines and encoding; 0 means all at once.
    for (const std::size_t piece : {0, 1, 2, 3, 7, 64}) {
        const Read read = ReadAll(text, piece);
        ASSERT_EQ(read.records.size(), 4u) << "pieces of " << piece;
        EXPECT_EQ(read.records[0][2], "株式会社\"あ,お\"ば");
        // A quoted empty field reads as empty, and the trailing fields that Line left empty are
        // present as well.
        EXPECT_EQ(read.records[0][3], "");
        EXPECT_EQ(read.records[0][4], "301");
        EXPECT_EQ(read.records[0][29], "");
        EXPECT_EQ(read.records[1][1], "a,\"b\"");
        EXPECT_EQ(read.records[2][1], "x");
        EXPECT_EQ(read.records[3][0], "4");
        EXPECT_EQ(read.lines, (std::vector<std::size_t>{1, 3, 4, 5}));
        // The text is ASCII plus UTF-8 only, so the reader settles on UTF-8.
        EXPECT_EQ(read.encoding, BulkCsvReader::Encoding::Utf8);
    }
}

TEST(BulkCsv, TellsTheEncodingByContent) {
    const std::string utf8 =
        Line({"1", "7000012050002", "ABC"}) + Line({"2", "7000012050002", "\"ＡＢＣ商事\""});
    // The first line is ASCII only and leaves the encoding open; the full-width name on the second
    // line decides it.
    EXPECT_EQ(ReadAll(utf8).encoding, BulkCsvReader::Encoding::Utf8);

    // The same two lines converted to cp932 and fed in 5-byte pieces settle on Cp932, and the
    // fields reach the callback already converted.
    const Read shiftJis = ReadAll(cp932::FromUtf8(utf8), 5);
    EXPECT_EQ(shiftJis.encoding, BulkCsvReader::Encoding::Cp932);
    EXPECT_EQ(shiftJis.records[1][2], "ＡＢＣ商事"); // handed over as UTF-8

    // Three leading mark bytes, fed one byte at a time, make the file UTF-8 and are not kept in
    // the first field.
    const Read marked = ReadAll("\xEF\xBB\xBF" + Line({"1", "7000012050002", "\"表\""}), 1);
    EXPECT_EQ(marked.encoding, BulkCsvReader::Encoding::Utf8);
    EXPECT_EQ(marked.records[0][0], "1");

    // "表" in cp932 holds the byte of a backslash; it must not be taken for anything else.
    EXPECT_EQ(ReadAll(cp932::FromUtf8(Line({"1", "2", "\"表,\"\"ソ\"\"\""}))).records[0][2], "表,\"ソ\"");
}

TEST(BulkCsv, RefusesWhatIsNotABulkFileNamingTheLine) {
    // Each case has a name for the trace, the file's bytes and a part of the expected message. In
    // TooManyFields the extra comma opens the third line, which becomes "," before a 30-field
    // line, giving 31 fields. In NoLineEnd, 70000 bytes with no CR or LF pass the 65536-byte limit
    // on one line.
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"TooFewFields", Line({"1"}) + "1,2,3\r\n", "test.csv line 2: it has 3 fields"},
        {"TooManyFields", Line({"1"}) + Line({"2"}) + "," + Line({"3"}), "test.csv line 3: it has 31 fields"},
        {"QuotedFieldNotEnded", Line({"1", "\"open"}), "line 1: a quoted field does not end"},
        {"Cp932AfterUtf8",
         Line({"1", "\"ＡＢＣ\""}) + cp932::FromUtf8(Line({"2", "\"ＡＢＣ\""})),
         "line 2: it is not UTF-8, unlike the lines before it"},
        {"NoLineEnd", std::string(70000, 'x'), "line 1: no line end within 65536 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // With 4096-byte pieces the long line arrives over many Feed calls, so the limit is
            // checked across calls rather than within one.
            ReadAll(c.bytes, 4096);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const BulkFormatError& error) {
            // The message only has to contain the expected words, so each case gives as much as it
            // checks, with or without the file name.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// The register writes one encoding a file: JIS X 0208 in Shift_JIS, or UTF-8. A line that does not
// decode strictly in the file's encoding means a damaged file or another encoding, never text to
// guess at.
TEST(BulkCsv, EveryLineDecodesStrictlyInTheEncodingOfTheFile) {
    // This first line holds non-ASCII text in cp932, so it settles the file as Cp932 before the
    // line under test is read.
    const std::string sjisLine = cp932::FromUtf8(Line({"1", "7000012050002", "\"株式会社あおば\""}));
    // A line of Shift_JIS whose name field holds the given bytes.
    const auto sjisName = [](const std::string& bytes) {
        // Field 3 opens with a valid cp932 name, so the bytes under test come after a correct pair
        // and the message names only them.
        return Line({"2",
                     "7000012050002",
                     std::string("\"").append(cp932::FromUtf8("商事")).append(bytes).append("\"")});
    };
    const std::string utf8Line = Line({"1", "7000012050002", "\"株式会社あおば\""});
    // Utf8CutShort drops the byte at index 20 of a UTF-8 line. "1,7000012050002," and the opening
    // quote take 17 bytes and each kanji takes three, so the cut falls in the second kanji and the
    // first line is valid in neither encoding. In the Shift_JIS cases the message gives the
    // field's 1-based position and the bytes that failed.
    const struct {
        const char* name;
        std::string bytes;
        std::string message; // empty: read
    } cases[] = {
        // The first line with a non-ASCII byte decides, strictly both ways.
        {"Utf8CutShort",
         utf8Line.substr(0, 20) + utf8Line.substr(21),
         "line 1: it is neither UTF-8 nor Shift_JIS (JIS X 0208)"},
        {"Utf8AfterShiftJis",
         sjisLine + Line({"2", "1", "\"ＡＢＣ商事\""}),
         "line 2: field 3 holds 0xEF 0xBC, which is not Shift_JIS (JIS X 0208)"},
        {"ShiftJisAfterUtf8", utf8Line + sjisName(""), "line 2: it is not UTF-8, unlike the lines before it"},
        {"HalfWidthKatakana", sjisLine + sjisName("\xB6\xC5"), "line 2: field 3 holds 0xB6 0xC5, which"},
        {"Undefined80", sjisLine + sjisName("\x80"), "field 3 holds 0x80, which"},
        {"UndefinedA0", sjisLine + sjisName("\xA0"), "field 3 holds 0xA0, which"},
        {"UndefinedFD", sjisLine + sjisName("\xFD"), "field 3 holds 0xFD, which"},
        {"UndefinedFF", sjisLine + sjisName("\xFF"), "field 3 holds 0xFF, which"},
        {"LoneLeadByte", sjisLine + sjisName("\x88"), "field 3 holds 0x88, which"},
        {"BadTrailByte", sjisLine + sjisName("\x88?"), "field 3 holds 0x88 0x3F, which"},
        {"NecRow13", sjisLine + sjisName("\x87\x40"), "field 3 holds 0x87 0x40, which"},
        {"NecSelectedIbm", sjisLine + sjisName("\xED\x40"), "field 3 holds 0xED 0x40, which"},
        {"IbmExtension", sjisLine + sjisName("\xFA\x40"), "field 3 holds 0xFA 0x40, which"},
        {"UserArea", sjisLine + sjisName("\xF0\x40"), "field 3 holds 0xF0 0x40, which"},
        {"UnassignedCell", sjisLine + sjisName("\x81\xAD"), "field 3 holds 0x81 0xAD, which"},
        {"FirstLineWithUserArea", sjisName("\xF0\x40"), "line 1: it is neither UTF-8 nor Shift_JIS"},
        // Read as cp932 reads them: the last kanji of level 2, the backslash and wave dash rows.
        {"JisX0208AsCp932", sjisLine + sjisName("\xEA\xA4\x81\x5F\x81\x60"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Seven-byte pieces split two-byte pairs across Feed calls, so these cases also cover
            // a pair that arrives in two pieces.
            const Read read = ReadAll(c.bytes, 7);
            EXPECT_TRUE(c.message.empty()) << "read, not refused: " << c.message;
            // Only JisX0208AsCp932 has no message. It must settle on Cp932 and hand over its name
            // field converted to UTF-8.
            if (c.message.empty()) {
                EXPECT_EQ(read.encoding, BulkCsvReader::Encoding::Cp932);
                EXPECT_EQ(read.records.back()[2], "商事熙＼～");
            }
        } catch (const BulkFormatError& error) {
            // A refusal of the one case meant to be read fails here, with the reader's message
            // shown.
            EXPECT_FALSE(c.message.empty()) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// A control character is never in a field of the register's files; read back from an output file it
// would end the list (NUL) or break its line.
TEST(BulkCsv, ControlCharacterInAFieldIsRefused) {
    // The name is converted first and only then is its ASCII X replaced, so the NUL sits right
    // after the cp932 bytes of 株 inside the quoted field.
    std::string nulInShiftJis = cp932::FromUtf8(Line({"1", "1", "\"株X\""}));
    nulInShiftJis[nulInShiftJis.find('X')] = '\0';
    // NUL is tested both quoted and unquoted, and in field 2 as well as field 3. A CR LF between
    // quotes is refused as 0x0D instead of being read as a line break inside the field. A C1
    // control in UTF-8 is reported by both of its bytes.
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"Nul",
         Line({"1", "7000012050002", std::string("\"ab\0c\"", 6)}),
         "line 1: field 3 holds the control character 0x00"},
        {"NulUnquoted",
         Line({"1", std::string("70000\0", 6)}),
         "line 1: field 2 holds the control character 0x00"},
        {"Tab",
         Line({"1"}) + Line({"2", "1", "\"a\tb\""}),
         "line 2: field 3 holds the control character 0x09"},
        {"LineBreakInQuotes",
         Line({"1", "1", "\"a\r\nb\""}),
         "line 1: field 3 holds the control character 0x0D"},
        {"Delete", Line({"1", "1", "\"a\x7F\""}), "line 1: field 3 holds the control character 0x7F"},
        {"C1InUtf8",
         Line({"1", "1", "\"株\xC2\x85\""}),
         "line 1: field 3 holds the control character 0xC2 0x85"},
        {"NulInShiftJis", nulInShiftJis, "line 1: field 3 holds the control character 0x00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadAll(c.bytes);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const BulkFormatError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// The prefecture is 0 for the nationwide file and for diffs, and 99 for the file of abroad. A part
// suffix such as _2 and an upper-case extension still parse. Any other shape, a prefecture number
// such as 48 that has no prefecture, or a seven-digit date gives no value, and then kind, date and
// prefecture are not checked.
TEST(BulkFileName, SaysKindAndDate) {
    const struct {
        const char* caseName;
        const char* name;
        bool known;
        BulkKind kind;
        const char* date;
        int prefecture;
    } cases[] = {
        {"NationwideFull", "00_zenkoku_all_20261130.zip", true, BulkKind::Full, "20261130", 0},
        {"PrefectureFullSecondPart", "13_tokyo_all_20261130_2.zip", true, BulkKind::Full, "20261130", 13},
        {"AbroadFullUpperCaseCsv", "99_kokugai_all_20261130.CSV", true, BulkKind::Full, "20261130", 99},
        {"DiffZip", "diff_20261201.zip", true, BulkKind::Diff, "20261201", 0},
        {"DiffCsv", "diff_20261201.csv", true, BulkKind::Diff, "20261201", 0},
        // the date is read as written; DateProblem judges it
        {"ImpossibleDate", "00_zenkoku_all_20261332.zip", true, BulkKind::Full, "20261332", 0},
        {"DateTooShort", "00_zenkoku_all_2026113.zip", false, BulkKind::Full, "", 0},
        {"NoSuchPrefecture", "48_nowhere_all_20261130.zip", false, BulkKind::Full, "", 0},
        {"OtherExtension", "00_zenkoku_all_20261130.txt", false, BulkKind::Full, "", 0},
        {"NoPrefectureNumber", "zenkoku_all_20261130.zip", false, BulkKind::Full, "", 0},
        {"TextAfterTheDate", "diff_20261201_x.zip", false, BulkKind::Full, "", 0},
        {"UnrelatedName", "download.zip", false, BulkKind::Full, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caseName);
        const auto parsed = ParseBulkFileName(c.name);
        ASSERT_EQ(parsed.has_value(), c.known) << c.name;
        if (parsed) {
            EXPECT_EQ(parsed->kind, c.kind) << c.name;
            EXPECT_EQ(parsed->date, c.date) << c.name;
            EXPECT_EQ(parsed->prefecture, c.prefecture) << c.name;
        }
    }
    // DisplayDate only inserts hyphens; the weekday form appends a three-letter English day.
    EXPECT_EQ(DisplayDate("20261130"), "2026-11-30");
    EXPECT_EQ(DisplayDateWithWeekday("20261204"), "2026-12-04 Fri");
}

TEST(BulkFileName, DateProblemRefusesDatesNoFileCanHave) {
    const struct {
        const char* date;
        const char* problem; // empty: the date can be
    } cases[] = {
        {"20261130", ""},
        {"20270131", ""}, // today
        {"20240229", ""}, // a leap day
        {"20230229", "2023-02-29 is no day of the calendar"},
        {"21000229", "2100-02-29 is no day of the calendar"},
        {"20270230", "2027-02-30 is no day of the calendar"},
        {"20261301", "2026-13-01 is no day of the calendar"},
        {"20261100", "2026-11-00 is no day of the calendar"},
        {"20141231", "2014-12-31 is before the register began (2015)"},
        {"20270201", "2027-02-01 is after today (2027-01-31)"},
        {"29991231", "2999-12-31 is after today (2027-01-31)"},
    };
    // Today is fixed at 20270131, so that day passes and the next one fails. 21000229 fails
    // because 2100 is not a leap year, and any date before 2015 fails as earlier than the
    // register.
    for (const auto& c : cases)
        EXPECT_EQ(DateProblem(c.date, "20270131"), c.problem) << c.date;
    // With the real date in Japan given as both the date and today, today always passes.
    EXPECT_EQ(DateProblem(TodayInJapan(), TodayInJapan()), "");
}

} // namespace
} // namespace quorrel
