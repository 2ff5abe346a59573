/*
 * Tests the cp932 helpers built on character boundaries, where a lead byte and a valid trail byte
 * form one unit. On top of that boundary logic sit search, replace and trim, so none of them match
 * inside a two-byte character. Further tests cover conversion to and from UTF-8, where anything
 * unconvertible becomes '?', a UTF-8 validity check, and SameName, which folds letter case and
 * nothing else.
 */
#include "base/Cp932Text.h"

#include <gtest/gtest.h>

namespace quorrel::cp932 {
namespace {

using namespace std::string_literals;

// "表" is 0x95 0x5C and "ソ" is 0x83 0x5C: their second byte is the ASCII backslash.
constexpr std::string_view kHyou = "\x95\x5C";
constexpr std::string_view kSo = "\x83\x5C";

// CharLength returns 2 only when the byte at the offset is a lead byte and a byte in the trail
// range follows. A lead byte at the end, or one followed by a byte outside that range, counts as a
// single byte.
TEST(Cp932Boundaries, CharLengthStepsOverPairsOnly) {
    EXPECT_EQ(CharLength("\x95\x5C", 0), 2u);
    EXPECT_EQ(CharLength("\xB1", 0), 1u);     // half-width katakana
    EXPECT_EQ(CharLength("\x81", 0), 1u);     // lead byte at the end
    EXPECT_EQ(CharLength("\x81,", 0), 1u);    // a comma is never a second byte
    EXPECT_EQ(CharLength("\xFC\xFC", 0), 2u); // highest lead and trail
    EXPECT_EQ(CharLength("\xFD\x40", 0), 1u); // 0xFD is no lead byte
    EXPECT_EQ(CharLength("a\x82\x50", 1), 2u);
}

// Find rejects matches that begin on a trail byte, so the backslash inside the first character is
// skipped and the first match is at offset 2. The third argument is a start offset: an empty
// needle matches at that offset, and a start past the end gives npos.
TEST(Cp932Boundaries, FindMatchesOnlyWhereACharacterStarts) {
    const std::string text = std::string(kHyou) + "\\" + std::string(kSo) + "\\";
    EXPECT_EQ(Find(text, "\\"), 2u);
    EXPECT_EQ(Find(text, "\\", 3), 5u);
    EXPECT_EQ(Find(text, kSo), 3u);
    EXPECT_EQ(Find("\x83\x82\x50", "\x82\x50"), std::string_view::npos); // "モP" holds "１" across characters
    EXPECT_EQ(Find("\x83\x82\x82\x50", "\x82\x50"), 2u);                 // "モ１"
    EXPECT_EQ(Find("abc", ""), 0u);
    EXPECT_EQ(Find("abc", "", 2), 2u);
    EXPECT_EQ(Find("abc", "c", 4), std::string_view::npos);
    EXPECT_TRUE(Contains(text, kSo));
    EXPECT_FALSE(Contains(kHyou, "\\"));
}

// ReplaceAll resumes after each inserted replacement. So aaa with aa gives ba, and a replacement
// that contains the needle is not replaced again. An empty needle leaves the text unchanged.
TEST(Cp932Boundaries, ReplaceAllIsCharacterAwareAndNeverRescans) {
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("aXa", "a", "aa"), "aaXaa");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("", "a", "x"), "");
    // The backslash inside "表" and "ソ" is not replaced, the one standing alone is.
    EXPECT_EQ(ReplaceAll(std::string(kHyou) + "\\" + std::string(kSo), "\\", "/"),
              std::string(kHyou) + "/" + std::string(kSo));
}

// Trim removes ASCII spaces and control bytes, NUL included, from both ends only. Inner spaces and
// two-byte spaces stay.
TEST(Cp932Boundaries, TrimRemovesControlsAndSpacesOnly) {
    EXPECT_EQ(Trim(" \t\r\n a b \x1F\x01"), "a b");
    EXPECT_EQ(Trim("\0x\0"s), "x");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim("\x81\x40"
                   "a\x81\x40"),
              "\x81\x40"
              "a\x81\x40"); // the ideographic space stays
}

struct Conversion {
    const char* name;
    std::string_view utf8;
    std::string_view cp932;
};

// gtest finds this PrintTo by argument-dependent lookup. PrintToStringParamName then uses its
// output as the instance's test name, so each name must be a valid identifier.
void PrintTo(const Conversion& c, std::ostream* out) {
    *out << c.name;
}

class FromUtf8Conversion : public testing::TestWithParam<Conversion> {};

// Unconvertible input becomes '?'. A whole but unmappable character gives one '?', and so does a
// cut-off sequence. An encoded surrogate or an overlong form gives one '?' per byte, as the rows
// below require.
TEST_P(FromUtf8Conversion, GivesCp932) {
    EXPECT_EQ(FromUtf8(GetParam().utf8), GetParam().cp932);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FromUtf8Conversion,
    testing::Values(
        Conversion{"EmptyText", "", ""}, Conversion{"AsciiUnchanged", "abc,\"1\"", "abc,\"1\""},
        Conversion{
            "KanjiAndKatakana", "株式会社テスト", "\x8A\x94\x8E\xAE\x89\xEF\x8E\xD0\x83\x65\x83\x58\x83\x67"},
        Conversion{"HalfWidthKatakana", "ｱ", "\xB1"}, Conversion{"WaveDashAsTypedOnLinux", "〜", "\x81\x60"},
        Conversion{"EmojiWithoutCp932Form", "a😀b", "a?b"},
        Conversion{"AccentedLetterWithoutCp932Form", "é", "?"},
        Conversion{"MalformedByte",
                   "a\xFF"
                   "b",
                   "a?b"},
        Conversion{"CharacterCutOffInTheMiddle",
                   "a\xE3\x81"
                   "b",
                   "a?b"},
        Conversion{"CharacterCutOffAtTheEnd", "a\xE3\x81", "a?"},
        Conversion{"EncodedSurrogate", "\xED\xA0\x80", "???"}, Conversion{"OverlongForm", "\xC0\xAF", "??"}),
    testing::PrintToStringParamName());

// ToUtf8 writes '?' for a byte that is no character and for a lead byte without a valid trail
// byte, then resumes at the very next byte. That is why the space after a lone lead byte survives.
// The long line checks that this stays aligned over 3000 repetitions.
TEST(Cp932ToUtf8, ConvertsAndMarksWhatItCannotRead) {
    EXPECT_EQ(ToUtf8("\x8A\x94\x8E\xAE\x89\xEF\x8E\xD0 \xB1"), "株式会社 ｱ");
    EXPECT_EQ(ToUtf8("a\xA0"
                     "b"),
              "a?b");
    EXPECT_EQ(ToUtf8("a\x81"), "a?");
    EXPECT_EQ(ToUtf8("\x81 x"), "? x"); // the lead byte without a second byte does not eat the space
    EXPECT_EQ(ToUtf8(""), "");
    std::string longLine;
    std::string longUtf8;
    for (int i = 0; i < 3000; ++i) {
        longLine += "\x82\x82\xA0"; // "ｂ" and a byte that is no character
        longUtf8 += "ｂ?";
    }
    EXPECT_EQ(ToUtf8(longLine), longUtf8);
}

// These characters have more than one cp932 code, and each must come back as the same UTF-8 after
// a round trip.
TEST(Cp932ToUtf8, RoundTripsCharactersOfTheNecAndIbmRows) {
    for (const std::string_view text : {"ⅠⅡⅹ", "髙橋", "①№"}) {
        EXPECT_EQ(ToUtf8(FromUtf8(text)), text);
    }
}

// Truncated sequences, overlong forms and encoded surrogates are all rejected, as is cp932 text.
TEST(Utf8Check, AcceptsWellFormedTextOnly) {
    EXPECT_TRUE(IsUtf8(""));
    EXPECT_TRUE(IsUtf8("abc"));
    EXPECT_TRUE(IsUtf8("株式会社😀"));
    EXPECT_FALSE(IsUtf8("\x8A\x94")); // cp932
    EXPECT_FALSE(IsUtf8("\xE3\x81"));
    EXPECT_FALSE(IsUtf8("\xC0\xAF"));
    EXPECT_FALSE(IsUtf8("\xED\xA0\x80"));
    EXPECT_FALSE(IsUtf8("\xF4\x90\x80\x80"));
}

struct NamePair {
    const char* name;
    std::string_view a;
    std::string_view b;
    bool same;
};

void PrintTo(const NamePair& pair, std::ostream* out) {
    *out << pair.name;
}

class SameNameComparison : public testing::TestWithParam<NamePair> {};

// Each pair is converted from UTF-8 and compared in both orders, so SameName must be symmetric.
// Only letter case folds: width, kana script, lookalikes and a trailing space all keep names
// apart.
TEST_P(SameNameComparison, FoldsLetterCaseOnly) {
    const NamePair& pair = GetParam();
    EXPECT_EQ(SameName(FromUtf8(pair.a), FromUtf8(pair.b)), pair.same) << pair.a << " / " << pair.b;
    EXPECT_EQ(SameName(FromUtf8(pair.b), FromUtf8(pair.a)), pair.same) << pair.b << " / " << pair.a;
}

INSTANTIATE_TEST_SUITE_P(Names, SameNameComparison,
                         testing::Values(NamePair{"EmptyNames", "", "", true},
                                         NamePair{"AsciiCaseFolded", "株式会社ABC", "株式会社abc", true},
                                         NamePair{"FullWidthCaseFolded", "ＡＢＣ商事", "ａｂｃ商事", true},
                                         NamePair{"GreekCaseFolded", "ΑΒΓ", "αβγ", true},
                                         NamePair{"CyrillicCaseFolded", "АБВЁ", "абвё", true},
                                         NamePair{"RomanNumeralCaseFolded", "ⅠⅡⅩ", "ⅰⅱⅹ", true},
                                         NamePair{"WidthNotFolded", "ABC", "ＡＢＣ", false},
                                         NamePair{"WidthNotFoldedAcrossCase", "abc", "ＡＢＣ", false},
                                         NamePair{"KatakanaIsNotHiragana", "カナ", "かな", false},
                                         NamePair{"HalfWidthKatakanaIsNotFullWidth", "ｶﾅ", "カナ", false},
                                         NamePair{"TrailingSpaceCounts", "株式会社A", "株式会社A ", false},
                                         NamePair{"RomanNumeralIsNoLetter", "Ⅰ", "I", false},
                                         NamePair{"LookalikeKanjiDiffer", "株式会社", "株式会杜", false}),
                         testing::PrintToStringParamName());

TEST(SameNameComparison, NecAndIbmCodesOfARomanNumeralAreOneCharacter) {
    // Upper "Ⅰ" in the NEC row (0x8754) and the IBM row (0xFA4A); lower "ⅰ" in the NEC-selected IBM
    // row (0xEEEF) and the IBM row (0xFA40).
    EXPECT_TRUE(SameName("\x87\x54", "\xFA\x4A"));
    EXPECT_TRUE(SameName("\x87\x54", "\xEE\xEF"));
    EXPECT_TRUE(SameName("\xFA\x4A", "\xFA\x40"));
    EXPECT_TRUE(SameName("\x87\x5D", "\xFA\x49"));  // Ⅹ and ⅹ
    // Codes from the same rows still differ when the numerals differ.
    EXPECT_FALSE(SameName("\x87\x54", "\xFA\x41")); // Ⅰ and ⅱ
}

// A malformed byte equals only the same byte, never '?' or another bad byte. The letters around it
// still fold case.
TEST(SameNameComparison, MalformedBytesEqualNothingElse) {
    EXPECT_FALSE(SameName("a\xA0", "a?"));
    EXPECT_FALSE(SameName("a\xA0", "a\xFD"));
    EXPECT_TRUE(SameName("A\xA0", "a\xA0"));
}

} // namespace
} // namespace quorrel::cp932
