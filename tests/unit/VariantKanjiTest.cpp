#include "offline/VariantKanji.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace quorrel {
namespace {

// The one code point of a UTF-8 literal of one character, for readable tables.
char32_t Kanji(const char8_t* utf8) {
    const std::u8string text(utf8);
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(text[i]); };
    switch (text.size()) {
    case 3:
        return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    case 4:
        return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    default:
        ADD_FAILURE() << "one character of three or four bytes expected";
        return 0;
    }
}

std::string Hex(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

TEST(VariantKanji, VariantsFoldToTheirStandardForm) {
    const struct {
        const char* name;
        const char8_t* variant;
        const char8_t* standard;
    } cases[] = {
        // cp932's IBM and NEC extensions that names are registered with
        {"TallTaka", u8"髙", u8"高"},
        {"TatsuSaki", u8"﨑", u8"崎"},
        {"ExtensionToku", u8"德", u8"徳"},
        {"ExtensionHama", u8"濵", u8"浜"},
        {"ExtensionYanagi", u8"栁", u8"柳"},
        {"ExtensionKuwa", u8"桒", u8"桑"},
        {"ExtensionAo", u8"靑", u8"青"},
        // JIS X 0208's own old and variant forms
        {"OldSai", u8"齋", u8"斎"},
        {"OldSei", u8"齊", u8"斉"},
        {"OldHen", u8"邊", u8"辺"},
        {"VariantHen", u8"邉", u8"辺"},
        {"OldHama", u8"濱", u8"浜"},
        {"OldSawa", u8"澤", u8"沢"},
        {"OldKuni", u8"國", u8"国"},
        {"OldKai", u8"會", u8"会"},
        {"OldTetsu", u8"鐵", u8"鉄"},
        {"VariantShima", u8"嶋", u8"島"},
        {"VariantShimaOther", u8"嶌", u8"島"},
        {"VariantSakiJis", u8"嵜", u8"崎"},
        {"VariantTomi", u8"冨", u8"富"},
        {"VariantTachi", u8"舘", u8"館"},
        {"OldRyu", u8"龍", u8"竜"},
        {"OldGei", u8"藝", u8"芸"},
        {"OldYo", u8"餘", u8"余"},
        {"OldDai", u8"臺", u8"台"},
        {"OldBenDistinguish", u8"辨", u8"弁"},
        {"OldBenPetal", u8"瓣", u8"弁"},
        {"OldBenSpeech", u8"辯", u8"弁"},
        {"OldKen", u8"劍", u8"剣"},
        {"VariantKenOther", u8"劔", u8"剣"},
        // pairs that the name list admits side by side fold to the JIS X 0208 form of the earlier row
        {"PairWataru", u8"亙", u8"亘"},
        {"PairHinoki", u8"檜", u8"桧"},
        {"PairHaruka", u8"遙", u8"遥"},
        {"PairInoriJisX0213", u8"禱", u8"祷"},
        // the 常用漢字 list's own pairs fold to the form cp932 holds
        {"JoyoShikaru", u8"𠮟", u8"叱"},
        {"JoyoHoho", u8"頰", u8"頬"},
        // compatibility ideographs (NFKC folds them too)
        {"CompatibilityTsuka", u8"\uFA10", u8"塚"},
        {"CompatibilityKami", u8"\uFA19", u8"神"},
        // beyond cp932, in the register's UTF-8 text
        {"TsuchiYoshi", u8"𠮷", u8"吉"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char32_t variant = Kanji(c.variant);
        const char32_t standard = Kanji(c.standard);
        EXPECT_EQ(Hex(StandardKanji(variant)), Hex(standard));
        EXPECT_EQ(Hex(StandardKanji(standard)), Hex(standard)) << "a standard form stays";
    }
}

// Distinct characters of everyday Japanese stay apart, however the Unihan data relates them
// (semantic variants, Chinese simplifications).
TEST(VariantKanji, DistinctCharactersStayApart) {
    const struct {
        const char* name;
        const char8_t* one;
        const char8_t* other;
    } cases[] = {
        {"CloudAndSay", u8"雲", u8"云"},
        {"SaiOfStudyAndSeiOfAll", u8"斎", u8"斉"},
        {"OldSaiAndOldSei", u8"齋", u8"齊"},
        {"SakiAndSaitama", u8"崎", u8"埼"},
        {"SakiAndCape", u8"崎", u8"碕"},
        {"RestAndI", u8"余", u8"予"},
        {"TableAndTyphoon", u8"台", u8"颱"},
        {"SignAndConquer", u8"徴", u8"征"},
        {"NoodleAndFace", u8"麺", u8"面"},
        {"LeafAndGrant", u8"葉", u8"叶"},
        {"AfterAndEmpress", u8"後", u8"后"},
        {"WisteriaAndRattan", u8"藤", u8"籐"},
        {"RockAndCrag", u8"岩", u8"巌"},
        {"BetweenAndLeisure", u8"間", u8"閒"},
        {"SisterAndOther", u8"妹", u8"妺"},
        {"MeltAndClear", u8"晰", u8"晳"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(Hex(StandardKanji(Kanji(c.one))), Hex(StandardKanji(Kanji(c.other))));
    }
}

TEST(VariantKanji, OtherCodePointsPassUnchanged) {
    for (const char32_t c : {U'\0', U'A', U'ｱ', U'あ', U'ー', U'々', U'〆', U'株', U'\U0010FFFF'})
        EXPECT_EQ(StandardKanji(c), c) << Hex(c);
}

} // namespace
} // namespace quorrel
