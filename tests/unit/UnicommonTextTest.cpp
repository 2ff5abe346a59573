/*
 * Checks StripTags and NarrowDigitsAndSigns on cp932 text. Parameterized cases are written in
 * UTF-8: they are converted with cp932::FromUtf8 before the call and back with ToUtf8 after, so
 * expected values read as text. The byte-level tests pass raw cp932 bytes directly. PrintTo and
 * PrintToStringParamName make each case's name appear in messages and test names.
 */
#include "base/Cp932Text.h"
#include "web/Unicommon.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

struct TextCase {
    const char* name;
    std::string_view input; // UTF-8 here, cp932 when passed
    std::string_view expected;
};

// gtest finds this overload by argument lookup, so a failing parameter is shown by its name rather
// than its bytes.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class StripTagsCase : public testing::TestWithParam<TextCase> {};

TEST_P(StripTagsCase, LeavesTheVisibleText) {
    EXPECT_EQ(cp932::ToUtf8(StripTags(cp932::FromUtf8(GetParam().input))), GetParam().expected);
}

// Per these cases, a tag runs from a '<' to the next '>'. A second '<' inside it starts nothing
// new ("a<b<c>d" gives "ad"). A '>' with no open tag stays. An unclosed '<' is kept with what
// follows it ("a<b>c<d" gives "ac<d"). "<<<>>>" leaves ">>" because the first '>' closes the tag.
// Multibyte text inside a tag is removed whole.
INSTANTIATE_TEST_SUITE_P(
    Lines, StripTagsCase,
    testing::Values(TextCase{"CellTags", "<td>株式会社</td>", "株式会社"},
                    TextCase{"TagOpenedTwice", "a<b<c>d", "ad"}, TextCase{"LoneLessThan", "x < y", "x < y"},
                    TextCase{"LoneGreaterThan", "a>b", "a>b"}, TextCase{"EmptyText", "", ""},
                    TextCase{"TagOnly", "<br>", ""}, TextCase{"TagBetweenText", "1<br>2", "12"},
                    TextCase{"KanjiInsideATag", "<a title=明>x</a>", "x"},
                    TextCase{"HalfWidthKatakanaInsideATag", "<b ｾ>y", "y"},
                    TextCase{"UnclosedTagAtTheEnd", "a<b>c<d", "ac<d"}, TextCase{"EmptyTags", "<>x<>", "x"},
                    TextCase{"BracketsOutsideTags", "> <x> <", ">  <"},
                    TextCase{"NestedOpenings", "<<<>>>", ">>"},
                    TextCase{"SpacesAroundKept", "  <span class=\"x\">東京都</span>  ", "  東京都  "}),
    testing::PrintToStringParamName());

// Every byte value other than '<' and '>' is placed outside a tag, each followed by one tag. Only
// those bytes may remain, in order, whether or not they form cp932 characters.
TEST(StripTagsBytes, KeepsEveryByteOutsideTags) {
    // Bytes of every value outside the tags, including NUL and bytes that are not cp932 characters.
    std::string text;
    std::string expected;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte == '<' || byte == '>') {
            continue;
        }
        text += static_cast<char>(byte);
        expected += static_cast<char>(byte);
        text += "<\x81\x3C\xFF>";
    }
    EXPECT_EQ(StripTags(text), expected);
}

class NarrowCase : public testing::TestWithParam<TextCase> {};

TEST_P(NarrowCase, ReplacesTheSixteenCharacters) {
    EXPECT_EQ(cp932::ToUtf8(NarrowDigitsAndSigns(cp932::FromUtf8(GetParam().input))), GetParam().expected);
}

// Full-width digits, full-width hyphen forms, parentheses and the ideographic space become ASCII,
// and an ASCII '?' becomes '-'. The long vowel mark, other dashes, full-width letters and the
// full-width question mark stay.
INSTANTIATE_TEST_SUITE_P(
    Texts, NarrowCase,
    testing::Values(TextCase{"PostalCode", "１２３－４５６７", "123-4567"},
                    TextCase{"ParenthesesAndIdeographicSpace", "（株）　テスト", "(株) テスト"},
                    TextCase{"QuestionMarkBecomesHyphen", "何?", "何-"},
                    TextCase{"AllTenDigits", "０１２３４５６７８９", "0123456789"},
                    TextCase{"HyphenInAnAddress", "東京都千代田区‐１", "東京都千代田区-1"},
                    TextCase{"EmptyText", "", ""},
                    TextCase{"LongVowelMarkAndOtherDashesStay", "ー―～", "ー―～"},
                    TextCase{"FullWidthLettersAndSignsStay", "ＡＢ？＃", "ＡＢ？＃"},
                    TextCase{"AlreadyNarrow", "ｱｲ 12-()", "ｱｲ 12-()"}),
    testing::PrintToStringParamName());

// The scan moves over cp932 characters whole. A pair is replaced only when it starts at a
// character boundary, so a trail byte plus the next lead byte is never taken for a full-width
// sign. A lone lead byte at the end is kept as it is.
TEST(NarrowBoundaries, PairsAcrossCharactersAreNotReplaced) {
    EXPECT_EQ(NarrowDigitsAndSigns("\x83\x82\x50"), "\x83\x82\x50"); // モP
    EXPECT_EQ(NarrowDigitsAndSigns("\x83\x81\x69"), "\x83\x81\x69"); // メi
    EXPECT_EQ(NarrowDigitsAndSigns("\x83\x81\x82\x50"),
              "\x83\x81"
              "1");                                                   // メ１
    EXPECT_EQ(NarrowDigitsAndSigns("\x95\x5C\x81\x40"), "\x95\x5C "); // 表　
    EXPECT_EQ(NarrowDigitsAndSigns("\x82\x50\x82"), "1\x82");         // lone lead byte at the end
}

} // namespace
} // namespace quorrel
