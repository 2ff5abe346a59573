#include "offline/VariantKanji.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace quorrel {
namespace {

std::string Hex(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

TEST(VariantKanji, VariantsFoldToTheirStandardForm) {
    const struct {
        const char* name;
        char32_t variant;
        char32_t standard;
    } cases[] = {
        // cp932's IBM and NEC extensions that names are registered with
        {"TallTaka", U'髙', U'高'},
        {"TatsuSaki", U'﨑', U'崎'},
        {"ExtensionToku", U'德', U'徳'},
        {"ExtensionHama", U'濵', U'浜'},
        {"ExtensionYanagi", U'栁', U'柳'},
        {"ExtensionKuwa", U'桒', U'桑'},
        {"ExtensionAo", U'靑', U'青'},
        // JIS X 0208's own old and variant forms
        {"OldSai", U'齋', U'斎'},
        {"OldSei", U'齊', U'斉'},
        {"OldHen", U'邊', U'辺'},
        {"VariantHen", U'邉', U'辺'},
        {"OldHama", U'濱', U'浜'},
        {"OldSawa", U'澤', U'沢'},
        {"OldKuni", U'國', U'国'},
        {"OldKai", U'會', U'会'},
        {"OldTetsu", U'鐵', U'鉄'},
        {"VariantShima", U'嶋', U'島'},
        {"VariantShimaOther", U'嶌', U'島'},
        {"VariantSakiJis", U'嵜', U'崎'},
        {"VariantTomi", U'冨', U'富'},
        {"VariantTachi", U'舘', U'館'},
        {"OldRyu", U'龍', U'竜'},
        {"OldGei", U'藝', U'芸'},
        {"OldYo", U'餘', U'余'},
        {"OldDai", U'臺', U'台'},
        {"OldBenDistinguish", U'辨', U'弁'},
        {"OldBenPetal", U'瓣', U'弁'},
        {"OldBenSpeech", U'辯', U'弁'},
        {"OldKen", U'劍', U'剣'},
        {"VariantKenOther", U'劔', U'剣'},
        // pairs that the name list admits side by side fold to the JIS X 0208 form of the earlier row
        {"PairWataru", U'亙', U'亘'},
        {"PairHinoki", U'檜', U'桧'},
        {"PairHaruka", U'遙', U'遥'},
        {"PairInoriJisX0213", U'禱', U'祷'},
        // the 常用漢字 list's own pairs fold to the form cp932 holds
        {"JoyoShikaru", U'𠮟', U'叱'},
        {"JoyoHoho", U'頰', U'頬'},
        // compatibility ideographs (NFKC folds them too)
        {"CompatibilityTsuka", U'\uFA10', U'塚'},
        {"CompatibilityKami", U'\uFA19', U'神'},
        // beyond cp932, in the register's UTF-8 text
        {"TsuchiYoshi", U'𠮷', U'吉'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(StandardKanji(c.variant)), Hex(c.standard));
        EXPECT_EQ(Hex(StandardKanji(c.standard)), Hex(c.standard)) << "a standard form stays";
    }
}

// Distinct characters of everyday Japanese stay apart, however the Unihan data relates them
// (semantic variants, Chinese simplifications).
TEST(VariantKanji, DistinctCharactersStayApart) {
    const struct {
        const char* name;
        char32_t one;
        char32_t other;
    } cases[] = {
        {"CloudAndSay", U'雲', U'云'},
        {"SaiOfStudyAndSeiOfAll", U'斎', U'斉'},
        {"OldSaiAndOldSei", U'齋', U'齊'},
        {"SakiAndSaitama", U'崎', U'埼'},
        {"SakiAndCape", U'崎', U'碕'},
        {"RestAndI", U'余', U'予'},
        {"TableAndTyphoon", U'台', U'颱'},
        {"SignAndConquer", U'徴', U'征'},
        {"NoodleAndFace", U'麺', U'面'},
        {"LeafAndGrant", U'葉', U'叶'},
        {"AfterAndEmpress", U'後', U'后'},
        {"WisteriaAndRattan", U'藤', U'籐'},
        {"RockAndCrag", U'岩', U'巌'},
        {"BetweenAndLeisure", U'間', U'閒'},
        {"SisterAndOther", U'妹', U'妺'},
        {"MeltAndClear", U'晰', U'晳'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(Hex(StandardKanji(c.one)), Hex(StandardKanji(c.other)));
    }
}

TEST(VariantKanji, OtherCodePointsPassUnchanged) {
    for (const char32_t c : {U'\0', U'A', U'ｱ', U'あ', U'ー', U'々', U'〆', U'株', U'\U0010FFFF'})
        EXPECT_EQ(StandardKanji(c), c) << Hex(c);
}

} // namespace
} // namespace quorrel
