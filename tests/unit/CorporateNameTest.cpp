/*
 * Checks how ParseCorporateName, ParseEnglishName and ParseKanaName split a company name into a
 * legal form, the side it stands on, whether it was abbreviated, and a folded core that two
 * writings of one company must share. Most tests are tables run row by row under SCOPED_TRACE, so
 * a failure names its row. Further tests pin the relations between forms (FormsAgree,
 * MayHaveBecome, LegalFormOfKind), the NameFolds report of which folding a match needed,
 * PlainNameKey, and the longest-first candidates of TrailingWordCandidates. The last tests cover
 * script detection and require that malformed UTF-8 becomes a replacement character rather than an
 * error.
 */
#include "offline/CorporateName.h"

#include "offline/LegalForm.h"
#include "offline/NameKey.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

using enum LegalForm;
// Short aliases let the table rows read Before and After. FormPosition::None stays spelled out
// because the using-enum already makes a bare None mean LegalForm's None, that is, no legal form.
constexpr FormPosition Before = FormPosition::Before;
constexpr FormPosition After = FormPosition::After;

// Each row gives the expected form, its side, whether it was abbreviated, and the core left once
// the form is removed. The cores also show the folding done while parsing: 髙 becomes 高, half-width
// kana become full-width katakana, and spaces around and inside brackets disappear. Both the small
// and the large kana spelling of one transfer marker map to the same form.
TEST(CorporateName, ReadsTheLegalFormAsListsWriteIt) {
    const struct {
        const char* name;
        const char* text;
        LegalForm form;
        FormPosition position;
        bool abbreviated;
        const char* core;
    } cases[] = {
        {"FullBefore", "株式会社山田商事", StockCompany, Before, false, "山田商事"},
        {"FullAfter", "山田商事株式会社", StockCompany, After, false, "山田商事"},
        {"EnclosedBefore", "㈱山田商事", StockCompany, Before, true, "山田商事"},
        {"EnclosedAfter", "山田商事㈱", StockCompany, After, true, "山田商事"},
        {"HalfWidthBrackets", "(株)山田商事", StockCompany, Before, true, "山田商事"},
        {"FullWidthBrackets", "山田商事（株）", StockCompany, After, true, "山田商事"},
        {"SpacedBrackets", "( 株 ) 山田商事", StockCompany, Before, true, "山田商事"},
        {"LimitedEnclosed", "㈲髙橋", LimitedCompany, Before, true, "高橋"},
        {"LimitedBracketed", "(有)髙橋", LimitedCompany, Before, true, "高橋"},
        {"LimitedPartnership", "(資)山田屋", LimitedPartnershipCompany, Before, true, "山田屋"},
        {"LimitedPartnershipEnclosed", "㈾山田屋", LimitedPartnershipCompany, Before, true, "山田屋"},
        {"GeneralPartnership", "山田屋㈴", GeneralPartnershipCompany, After, true, "山田屋"},
        {"LimitedLiability", "(同)山田", LimitedLiabilityCompany, Before, true, "山田"},
        {"GeneralAssociation", "(一社)日本建設協会", GeneralAssociation, Before, true, "日本建設協会"},
        {"GeneralFoundation", "(一財)日本建設協会", GeneralFoundation, Before, true, "日本建設協会"},
        {"PublicAssociation", "(公社)日本建設協会", PublicInterestAssociation, Before, true, "日本建設協会"},
        {"PublicFoundation", "（公財）日本建設協会", PublicInterestFoundation, Before, true, "日本建設協会"},
        {"OldAssociationEnclosed", "㈳日本建設協会", Association, Before, true, "日本建設協会"},
        {"OldFoundationEnclosed", "㈶日本建設協会", Foundation, Before, true, "日本建設協会"},
        {"SocialWelfare", "(福)ひまわり会", SocialWelfareCorporation, Before, true, "ひまわり会"},
        {"SocialWelfareFull",
         "社会福祉法人ひまわり会",
         SocialWelfareCorporation,
         Before,
         false,
         "ひまわり会"},
        {"LabourConsultantNotWelfare",
         "社会保険労務士法人山田",
         LabourConsultantCorporation,
         Before,
         false,
         "山田"},
        {"Medical", "(医)山田会", MedicalCorporation, Before, true, "山田会"},
        {"MedicalAssociation", "医療法人社団　山田会", MedicalCorporation, Before, false, "山田会"},
        {"MedicalFoundation", "医療法人財団山田会", MedicalCorporation, Before, false, "山田会"},
        {"School", "(学)山田学園", SchoolCorporation, Before, true, "山田学園"},
        {"SchoolEnclosed", "㈻山田学園", SchoolCorporation, Before, true, "山田学園"},
        {"Religious", "(宗)山田寺", ReligiousCorporation, Before, true, "山田寺"},
        {"Nonprofit", "(特非)ひまわり", NonprofitCorporation, Before, true, "ひまわり"},
        {"NonprofitNpo", "NPO法人 ひまわり", NonprofitCorporation, Before, true, "ひまわり"},
        {"NonprofitFullWidthNpo", "ＮＰＯ法人ひまわり", NonprofitCorporation, Before, true, "ひまわり"},
        {"BusinessCooperative", "山田事業協同組合", Cooperative, After, false, "山田"},
        {"CooperativeBefore", "協同組合山田", Cooperative, Before, false, "山田"},
        {"AgriculturalCooperative", "山田農業協同組合", AgriculturalCooperative, After, false, "山田"},
        {"FisheriesCooperative", "山田漁業協同組合", FisheriesCooperative, After, false, "山田"},
        {"ConsumerCooperative",
         "生活協同組合コープやまだ",
         ConsumerCooperative,
         Before,
         false,
         "コープやまだ"},
        {"CooperativeEnclosed", "㈿山田", Cooperative, Before, true, "山田"},
        {"TransferBefore", "ｶ)ﾔﾏﾀﾞｼﾖｳｼﾞ", StockCompany, Before, true, "ヤマダシヨウジ"},
        {"TransferAfter", "ﾔﾏﾀﾞｼﾖｳｼﾞ(ｶ", StockCompany, After, true, "ヤマダシヨウジ"},
        {"TransferBothBrackets", "(ｶ)ﾔﾏﾀﾞｼﾖｳｼﾞ", StockCompany, Before, true, "ヤマダシヨウジ"},
        {"TransferLimited", "ﾕ)ﾔﾏﾀﾞ", LimitedCompany, Before, true, "ヤマダ"},
        {"TransferLimitedAfter", "ﾔﾏﾀﾞ(ﾕ", LimitedCompany, After, true, "ヤマダ"},
        {"TransferLimitedLiability", "ﾄﾞ)ﾔﾏﾀﾞ", LimitedLiabilityCompany, Before, true, "ヤマダ"},
        {"TransferMedical", "ｲ)ﾔﾏﾀﾞｶｲ", MedicalCorporation, Before, true, "ヤマダカイ"},
        {"TransferAssociation", "ｼﾔ)ﾆﾎﾝｷﾖｳｶｲ", Association, Before, true, "ニホンキヨウカイ"},
        {"TransferAssociationSmallKana", "ｼｬ)ﾆﾎﾝｷﾖｳｶｲ", Association, Before, true, "ニホンキヨウカイ"},
        {"TransferFoundation", "ｻﾞｲ)ﾆﾎﾝｷﾖｳｶｲ", Foundation, Before, true, "ニホンキヨウカイ"},
        {"TransferWelfare", "ﾌｸ)ﾋﾏﾜﾘｶｲ", SocialWelfareCorporation, Before, true, "ヒマワリカイ"},
        {"TransferSchool", "ｶﾞｸ)ﾔﾏﾀﾞｶﾞｸｴﾝ", SchoolCorporation, Before, true, "ヤマダガクエン"},
        {"TransferReligious", "ｼﾕｳ)ﾔﾏﾀﾞﾃﾞﾗ", ReligiousCorporation, Before, true, "ヤマダデラ"},
        {"TransferNonprofit", "ﾄｸﾋ)ﾋﾏﾜﾘ", NonprofitCorporation, Before, true, "ヒマワリ"},
        // Only a form: the whole text is the name.
        {"OnlyAForm", "株式会社", None, FormPosition::None, false, "株式会社"},
        {"OnlyATransferForm", "ｶ)", None, FormPosition::None, false, "カ)"},
        // A form inside the name, or a bracketed word that is no form, stays in the core.
        {"FormInside", "山田株式会社東京", None, FormPosition::None, false, "山田株式会社東京"},
        {"NotAForm", "㈹山田", None, FormPosition::None, false, "(代)山田"},
        {"KanaWithoutBracket", "ｶﾔﾏﾀﾞ", None, FormPosition::None, false, "カヤマダ"},
    };
    // SCOPED_TRACE tags every failing EXPECT with the row's name. EXPECT does not stop the loop,
    // so one run reports every failing row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CorporateName name = ParseCorporateName(c.text);
        EXPECT_EQ(name.form, c.form);
        EXPECT_EQ(name.position, c.position);
        EXPECT_EQ(name.abbreviated, c.abbreviated);
        // The core is compared as exact text, so these rows also fix details of the folding. When
        // no form is found, ㈹山田 keeps its enclosed character, written out as (代). A text that is
        // only a form, such as ｶ), keeps its whole text as the core, so the core is not left
        // empty.
        EXPECT_EQ(name.core, c.core);
    }
}

// The first table holds pairs that must share a core. They differ in the place of the form,
// abbreviation, long-vowel marks, dash-like characters, middle dots, width, spaces and kanji
// variants. The second table holds pairs whose cores must differ, which bounds the folding:
// hiragana is not katakana, small kana stay small, and a wave dash is not a long vowel.
TEST(CorporateName, SeesThroughHowNamesAreWritten) {
    // The register's name, a list's name: one core, and forms that agree or a form left out.
    const struct {
        const char* name;
        const char* registered;
        const char* listed;
    } same[] = {
        {"EnclosedForm", "株式会社山田商事", "㈱山田商事"},
        {"FullWidthBracketsAfter", "山田商事株式会社", "山田商事（株）"},
        {"FormAfterInsteadOfBefore", "株式会社山田商事", "山田商事株式会社"},
        {"FormBeforeInsteadOfAfter", "山田商事株式会社", "㈱山田商事"},
        {"FormLeftOut", "株式会社山田商事", "山田商事"},
        {"LongVowelAsFullWidthHyphen", "株式会社エコパワー", "㈱エコパワ－"},
        {"LongVowelAsHyphen", "株式会社エコパワー", "エコパワ-(株)"},
        {"LongVowelAsHalfWidthMark", "株式会社エコパワー", "ｴｺﾊﾟﾜｰ㈱"},
        {"LongVowelAsUnicodeHyphen", "株式会社エコパワー", "エコパワ‐"},
        {"LongVowelAsHorizontalBar", "株式会社エコパワー", "エコパワ―"},
        {"LongVowelAsMinus", "株式会社エコパワー", "エコパワ−"},
        {"HyphenAsLongVowel", "株式会社ＡＢＣ－ＮＥＴ", "ABCーNET(株)"},
        {"MiddleDotDropped", "株式会社エコ・ビジョン", "エコビジョン㈱"},
        {"HalfWidthMiddleDot", "株式会社エコ・ビジョン", "ｴｺ･ﾋﾞｼﾞｮﾝ"},
        {"Ampersand", "株式会社Ａ＆Ｂ", "A&B(株)"},
        {"SpacesAnywhere", "株式会社　山田　商事", "山田商事 株式会社"},
        {"VariantInList", "高橋建設株式会社", "髙橋建設㈱"},
        {"VariantInRegister", "髙橋建設株式会社", "高橋建設(株)"},
        {"VariantSaki", "株式会社山﨑工務店", "山崎工務店"},
        {"VariantSai", "齋藤商事株式会社", "斎藤商事"},
        {"VariantHen", "株式会社渡邊", "渡辺(株)"},
        {"VariantHama", "濵田運輸株式会社", "浜田運輸"},
        {"SmallKe", "株式会社霞ヶ関商事", "霞ケ関商事"},
        {"MedicalFormWrittenShort", "医療法人社団山田会", "(医)山田会"},
        {"CooperativeWrittenShort", "協同組合山田", "㈿山田"},
        {"TransferKanaAgainstKatakana", "株式会社ヤマダ", "ｶ)ﾔﾏﾀﾞ"},
    };
    for (const auto& c : same) {
        SCOPED_TRACE(c.name);
        const CorporateName registered = ParseCorporateName(c.registered);
        const CorporateName listed = ParseCorporateName(c.listed);
        EXPECT_EQ(registered.core, listed.core) << c.registered << " / " << c.listed;
        // In every pair the register's side carries a form, so the check below is never vacuous
        // for it.
        EXPECT_NE(registered.form, None);
        // The list may leave its form out. If it gives one, the form must agree with the
        // register's form under FormsAgree. This is how 医療法人社団 written in full and (医) written
        // short still count as one form.
        EXPECT_TRUE(listed.form == None || FormsAgree(registered.form, listed.form));
        // Equal cores must also give equal NameKeyHash values, so the hash is checked over the
        // same folded text.
        EXPECT_EQ(NameKeyHash(registered.core), NameKeyHash(listed.core));
    }

    const struct {
        const char* name;
        const char* registered;
        const char* listed;
    } different[] = {
        {"OtherName", "株式会社山田商事", "株式会社田中商事"},
        {"ShorterName", "株式会社エコ", "株式会社エコホールディングス"},
        {"OtherLastWord", "山田商事株式会社", "山田商店株式会社"},
        {"HiraganaIsNotKatakana", "株式会社ひまわり", "株式会社ヒマワリ"},
        {"SmallKanaKept", "株式会社キッチン", "株式会社キツチン"},
        {"WaveDashIsNoDash", "株式会社エコ〜", "株式会社エコー"},
        {"FormInsideStays", "山田株式会社東京", "山田東京株式会社"},
    };
    // Only the cores are compared here. The point is that the folding does not merge distinct
    // names, for example a shorter name, a different last word, or a form word moved from inside
    // the name to its end.
    for (const auto& c : different) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(ParseCorporateName(c.registered).core, ParseCorporateName(c.listed).core)
            << c.registered << " / " << c.listed;
    }
}

// Covers the relations between forms: agreement, the changes the law allows, the full written
// names and the kind-code mapping. It starts from two names that differ only in their form.
TEST(CorporateName, ToldApartByTheirForm) {
    const CorporateName stock = ParseCorporateName("株式会社山田");
    const CorporateName limited = ParseCorporateName("有限会社山田");
    EXPECT_EQ(stock.core, limited.core);
    // The cores match, so equal cores alone are not enough to call these two names one company.
    EXPECT_FALSE(FormsAgree(stock.form, limited.form));

    // Older Association and Foundation agree with both their general and public-interest
    // counterparts, but an association never agrees with a foundation. AnyCompany, which the
    // English word for company yields, agrees only with company forms. None agrees only with None.
    const struct {
        const char* name;
        LegalForm a;
        LegalForm b;
        bool agree;
    } cases[] = {
        {"Same", StockCompany, StockCompany, true},
        {"NoneWithNone", None, None, true},
        {"NoneWithAForm", None, StockCompany, false},
        {"OtherCompanyForm", StockCompany, LimitedLiabilityCompany, false},
        {"OldAssociationGeneral", Association, GeneralAssociation, true},
        {"OldAssociationPublic", PublicInterestAssociation, Association, true},
        {"OldAssociationIsNoFoundation", Association, GeneralFoundation, false},
        {"OldFoundation", Foundation, PublicInterestFoundation, true},
        {"EnglishCompanyStock", AnyCompany, StockCompany, true},
        {"EnglishCompanyLimited", LimitedCompany, AnyCompany, true},
        {"EnglishCompanyIsNoAssociation", AnyCompany, GeneralAssociation, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormsAgree(c.a, c.b), c.agree);
    }

    // Each form written in full reads back as itself, before and after the name.
    for (auto form = StockCompany; form != AnyCompany;
         form = static_cast<LegalForm>(static_cast<int>(form) + 1)) {
        // The loop steps through the enum by integer, from StockCompany up to but not including
        // AnyCompany. It therefore covers exactly the enumerators whose values lie between those
        // two. Each full name, put before and after the same name, must be read back as that form,
        // on that side, unabbreviated when it comes first.
        const std::string written(LegalFormName(form));
        SCOPED_TRACE(written);
        const CorporateName before = ParseCorporateName(written + "山田");
        const CorporateName after = ParseCorporateName("山田" + written);
        EXPECT_EQ(before.form, form);
        EXPECT_EQ(before.position, Before);
        EXPECT_FALSE(before.abbreviated);
        EXPECT_EQ(before.core, "山田");
        EXPECT_EQ(after.form, form);
        EXPECT_EQ(after.position, After);
    }

    // The changes of legal form the law provides for; nothing else.
    const struct {
        const char* name;
        LegalForm former;
        LegalForm present;
        bool may;
    } changes[] = {
        {"LimitedBecameStock", LimitedCompany, StockCompany, true},
        {"StockNeverBecameLimited", StockCompany, LimitedCompany, false},
        {"PartnershipBecameStock", LimitedPartnershipCompany, StockCompany, true},
        {"StockBecameLimitedLiability", StockCompany, LimitedLiabilityCompany, true},
        {"GeneralBecamePublic", GeneralAssociation, PublicInterestAssociation, true},
        {"PublicBecameGeneral", PublicInterestFoundation, GeneralFoundation, true},
        {"AssociationIsNoFoundation", GeneralAssociation, GeneralFoundation, false},
        {"CompanyIsNoAssociation", StockCompany, GeneralAssociation, false},
        {"NoChange", StockCompany, StockCompany, false},
        {"NoForm", None, StockCompany, false},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MayHaveBecome(c.former, c.present), c.may);
    }

    // Kind codes map to the company forms. A code outside the listed ones, here 399, gives None.
    EXPECT_EQ(LegalFormOfKind(301), StockCompany);
    EXPECT_EQ(LegalFormOfKind(302), LimitedCompany);
    EXPECT_EQ(LegalFormOfKind(303), GeneralPartnershipCompany);
    EXPECT_EQ(LegalFormOfKind(304), LimitedPartnershipCompany);
    EXPECT_EQ(LegalFormOfKind(305), LimitedLiabilityCompany);
    EXPECT_EQ(LegalFormOfKind(399), None);
    EXPECT_EQ(LegalFormName(MedicalCorporation), "医療法人");
    // AnyCompany has no written full form, which is why the loop above stops before it.
    EXPECT_EQ(LegalFormName(AnyCompany), "");
}

// FoldsBetween reports which folding two names needed to match. It returns an empty NameFolds when
// they match after forms, spaces and width alone, marks when dots or dash-like long vowels differ,
// variants when kanji variants differ, and nullopt when nothing makes them match. Marks written
// alike on both sides need no folding.
TEST(CorporateName, NamesTheFoldingAMatchNeeded) {
    const struct {
        const char* name;
        const char* a;
        const char* b;
        std::optional<NameFolds> folds;
    } cases[] = {
        {"AsWritten", "株式会社髙橋", "髙橋(株)", NameFolds{}},
        {"SpacesAndWidthAreNoFolding", "ＡＢＣ　商事", "abc商事", NameFolds{}},
        {"Variant", "株式会社髙橋", "高橋", NameFolds{.variants = true}},
        {"Marks", "エコ・パワー", "エコパワ-", NameFolds{.marks = true}},
        {"Both", "髙橋パワー", "高橋パワ－", NameFolds{.marks = true, .variants = true}},
        {"MarksOnBothSidesAlike", "エコ・パワー", "エコ・パワー株式会社", NameFolds{}},
        {"Different", "山田商事", "山田商店", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FoldsBetween(c.a, c.b), c.folds);
    }
    // ParseCorporateName records in folded what its own core needed: 髙 needs variants, the middle
    // dot needs marks, and a plain name needs neither.
    EXPECT_TRUE(ParseCorporateName("髙橋").folded.variants);
    EXPECT_FALSE(ParseCorporateName("髙橋").folded.marks);
    EXPECT_TRUE(ParseCorporateName("エコ・ビジョン").folded.marks);
    EXPECT_EQ(ParseCorporateName("山田商事").folded, NameFolds{});
}

// PlainNameKey writes abbreviated forms out in full on the side where they stood and turns
// transfer kana into katakana. It also drops spaces and folds width and case. Unlike the parsed
// core, it keeps the form, kanji variants and marks, and a form already written in full stays as
// written.
TEST(CorporateName, PlainKeyWritesAbbreviationsOut) {
    const struct {
        const char* name;
        const char* text;
        const char* key;
    } cases[] = {
        {"Enclosed", "㈱山田商事", "株式会社山田商事"},
        {"FullWidthBracketsAfter", "山田商事（株）", "山田商事株式会社"},
        {"Transfer", "ｶ)ﾔﾏﾀﾞ", "株式会社ヤマダ"},
        {"Npo", "NPO法人ひまわり", "特定非営利活動法人ひまわり"},
        {"FullFormAsWritten", "医療法人社団 山田会", "医療法人社団山田会"},
        {"NothingElseFolded", "㈱髙橋・パワー", "株式会社髙橋・パワー"},
        {"NoForm", "ＡＢＣ 商事", "abc商事"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlainNameKey(c.text), c.key);
    }
}

// TrailingWordCandidates yields parsed names from the whole text downward, dropping one trailing
// word at a time: an honorific, a department or branch word, then up to two place words. Each row
// fixes the leading candidates in order and requires the registered name's core to be among all of
// them.
TEST(CorporateName, DropsTrailingWordsLongestFirst) {
    const struct {
        const char* name;
        const char* text;
        std::vector<std::string> cores; // the first few candidates, in order
        const char* registered;         // the candidate that must be among them
    } cases[] = {
        {"BranchWithPlace", "山田商事東京支店", {"山田商事東京支店", "山田商事東京", "山田商事"}, "山田商事"},
        {"BranchAfterForm",
         "髙橋建設株式会社 東京支店",
         {"高橋建設株式会社東京支店", "高橋建設株式会社東京", "高橋建設"},
         "髙橋建設株式会社"},
        {"HeadOfficeDepartment",
         "山田商事 本社営業部",
         {"山田商事本社営業部", "山田商事本社", "山田商事"},
         "山田商事"},
        {"DepartmentAndHonorific",
         "山田商事(株) 経理部 御中",
         {"山田商事(株)経理部御中", "山田商事(株)経理部", "山田商事"},
         "山田商事株式会社"},
        {"Honorific", "株式会社エコ様", {"エコ様", "エコ"}, "株式会社エコ"},
        {"TwoWordPlace",
         "株式会社山田商事新宿西口営業所",
         {"山田商事新宿西口営業所", "山田商事新宿西口", "山田商事新宿", "山田商事"},
         "株式会社山田商事"},
        {"PlaceWithLongVowel",
         "山田商事ニューヨーク支店",
         {"山田商事ニューヨーク支店", "山田商事ニューヨーク"},
         "山田商事"},
        {"Office",
         "山田電機さいたま支店",
         {"山田電機さいたま支店", "山田電機さいたま", "山田電機"},
         "山田電機"},
        // A registered name that itself ends in a branch word is found whole, before any shorter one.
        {"BranchWordInTheName", "株式会社山田本店", {"山田本店", "山田"}, "株式会社山田本店"},
        {"NoTrailingWord", "株式会社武田工務店", {"武田工務店"}, "株式会社武田工務店"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CorporateName> candidates = TrailingWordCandidates(c.text);
        // ASSERT is used rather than EXPECT because the indexing below would read past the end of
        // a shorter vector. A failure here ends the whole test, not just this row.
        ASSERT_GE(candidates.size(), c.cores.size());
        for (std::size_t i = 0; i < c.cores.size(); ++i)
            EXPECT_EQ(candidates[i].core, c.cores[i]) << i;
        // The registered name goes through ParseCorporateName so that it is compared in the same
        // folded form: 髙橋建設株式会社 gives 高橋建設, which matches the third candidate of its row.
        const std::string wanted = ParseCorporateName(c.registered).core;
        EXPECT_TRUE(std::any_of(
            candidates.begin(), candidates.end(), [&](const auto& n) { return n.core == wanted; }));
        // In every row the first candidate is the whole text parsed as it is. That is why
        // BranchWordInTheName finds 山田本店 before 山田.
        EXPECT_EQ(candidates.front().core, ParseCorporateName(c.text).core);
    }

    // The form stays with its core when a trailing word follows it.
    const auto afterForm = TrailingWordCandidates("山田商事(株) 経理部 御中");
    // The last candidate here is the bare core. The form that stood after it, before the
    // department and the honorific were dropped, stays attached with its side and its
    // abbreviation.
    EXPECT_EQ(afterForm.back().form, StockCompany);
    EXPECT_EQ(afterForm.back().position, After);
    EXPECT_TRUE(afterForm.back().abbreviated);

    // A place is at most two words and holds no bracket.
    for (const auto& name : TrailingWordCandidates("山田商事(株)東京支店"))
        EXPECT_NE(name.core, "山田商事(");
    // Dropping three words from this text would leave 山田. The two-word limit on places rules that
    // out.
    for (const auto& name : TrailingWordCandidates("株式会社山田商事新宿西口営業所"))
        EXPECT_NE(name.core, "山田");
    EXPECT_EQ(TrailingWordCandidates("株式会社山田本店").size(), 2u); // never the form alone
    // Empty text yields no candidates at all. A text that is only a trailing word still yields one
    // candidate, itself, as the next check shows.
    EXPECT_TRUE(TrailingWordCandidates("").empty());
    EXPECT_EQ(TrailingWordCandidates("支店").size(), 1u); // never an empty name
}

// ParseEnglishName folds case and width, removes spaces, hyphens and punctuation, writes & as and,
// and strips English or Japanese form words at either end. The first table asks only for equal
// cores.
TEST(CorporateName, EnglishNameKey) {
    const struct {
        const char* name;
        const char* a;
        const char* b;
    } same[] = {
        {"CaseAndPunctuation", "Eco Vision Co., Ltd.", "ECO VISION CO.,LTD."},
        {"DotsLeftOut", "Eco Vision Co., Ltd.", "ECO VISION COLTD"},
        {"FullWidth", "Ｅｃｏ Ｖｉｓｉｏｎ Ｃｏ．，Ｌｔｄ．", "ECO VISION CO.,LTD."},
        {"FormLeftOut", "Eco Vision Co., Ltd.", "Eco Vision"},
        {"OtherEnglishForm", "Eco Vision Inc.", "Eco Vision Corporation"},
        {"KabushikiKaisha", "Kabushiki Kaisha Eco Vision", "ECO VISION K.K."},
        {"HyphenAndSpace", "Eco-Vision Co., Ltd.", "EcoVision Co.,Ltd."},
        {"Ampersand", "A&B Trading Co., Ltd.", "A and B Trading"},
        {"JapaneseForm", "ECO VISION株式会社", "Eco Vision (株)"},
    };
    for (const auto& c : same) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseEnglishName(c.a).core, ParseEnglishName(c.b).core) << c.a << " / " << c.b;
    }

    const struct {
        const char* name;
        const char* text;
        LegalForm form;
        FormPosition position;
        const char* core;
    } cases[] = {
        {"CoLtd", "Eco Vision Co., Ltd.", AnyCompany, After, "ecovision"},
        {"Kk", "ECO VISION K.K.", StockCompany, After, "ecovision"},
        {"KabushikiKaishaBefore", "Kabushiki Kaisha Eco Vision", StockCompany, Before, "ecovision"},
        {"Llc", "Eco Vision LLC", LimitedLiabilityCompany, After, "ecovision"},
        {"GeneralAssociation",
         "General Incorporated Association Japan Eco",
         GeneralAssociation,
         Before,
         "japaneco"},
        {"NoFormWordInsideAWord", "Zinc", None, FormPosition::None, "zinc"},
        {"CompanyWordsNotBefore", "Co-op Japan", None, FormPosition::None, "coopjapan"},
        {"OnlyAForm", "Co., Ltd.", AnyCompany, After, "co"},
        {"JapaneseFormAfter", "ECO VISION株式会社", StockCompany, After, "ecovision"},
    };
    // Form words count only as whole words at the ends of the name. Zinc keeps its inc, and Co-op
    // before a name is no form. A text that is only Co., Ltd. is read as AnyCompany, with co left
    // as its core.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CorporateName name = ParseEnglishName(c.text);
        EXPECT_EQ(name.form, c.form);
        EXPECT_EQ(name.position, c.position);
        EXPECT_EQ(name.core, c.core);
        // English names are never reported as abbreviated, not even for K.K.
        EXPECT_FALSE(name.abbreviated);
    }
}

// ParseKanaName reads a register's furigana and bank-transfer text alike. Half-width kana and
// hiragana become katakana, small kana become full size, hyphen-like long vowels and dots are
// folded, and a spelled-out form counts as a form. Each row requires the furigana and the listed
// text to share a core, and the listed text to report the expected form and side.
TEST(CorporateName, KanaNameKey) {
    // The register's furigana, and a list's name written as bank transfers write it.
    const struct {
        const char* name;
        const char* furigana;
        const char* listed;
        LegalForm listedForm;
        FormPosition listedPosition;
    } same[] = {
        {"TransferBefore", "キューブビジョン", "ｶ)ｷﾕ-ﾌﾞﾋﾞｼﾞﾖﾝ", StockCompany, Before},
        {"TransferAfter", "キューブビジョン", "ｷﾕ-ﾌﾞﾋﾞｼﾞﾖﾝ(ｶ", StockCompany, After},
        {"TransferSpaced", "キューブビジョン", "ｶ) ｷﾕｰﾌﾞ ﾋﾞｼﾞﾖﾝ", StockCompany, Before},
        {"Hiragana", "キューブビジョン", "きゅーぶびじょん", None, FormPosition::None},
        {"DotAsFullStop", "エコ・ビジョン", "ﾕ)ｴｺ.ﾋﾞｼﾞﾖﾝ", LimitedCompany, Before},
        {"SmallTsu", "キッチンヤマダ", "ｷﾂﾁﾝﾔﾏﾀﾞ", None, FormPosition::None},
        {"SpelledOutForm", "キューブビジョン", "カブシキガイシャ キューブビジョン", StockCompany, Before},
        {"SpelledOutInFurigana", "カブシキガイシャキューブビジョン", "ｶ)ｷﾕ-ﾌﾞﾋﾞｼﾞﾖﾝ", StockCompany, Before},
        {"KanjiForm", "キューブビジョン", "キューブビジョン株式会社", StockCompany, After},
    };
    for (const auto& c : same) {
        SCOPED_TRACE(c.name);
        const CorporateName listed = ParseKanaName(c.listed);
        EXPECT_EQ(ParseKanaName(c.furigana).core, listed.core) << c.furigana << " / " << c.listed;
        EXPECT_EQ(listed.form, c.listedForm);
        EXPECT_EQ(listed.position, c.listedPosition);
    }
    // The long-vowel mark stays and small kana are written full size, so キューブビジョン and its transfer
    // spelling meet at キユーブビジヨン.
    EXPECT_EQ(ParseKanaName("ｶ)ｷﾕ-ﾌﾞﾋﾞｼﾞﾖﾝ").core, "キユーブビジヨン");
    EXPECT_NE(ParseKanaName("キューブビジョン").core, ParseKanaName("キューブビジネス").core);
    EXPECT_NE(ParseKanaName("ガクエン").core, ParseKanaName("カクエン").core); // voiced marks count
    // A spelled-out form is a reading's only: in a name it is part of the name.
    EXPECT_EQ(ParseCorporateName("カブシキガイシャキューブ").form, None);
}

// ScriptOf classifies the whole text. Kana means every character is kana or a mark allowed among
// kana. Latin means letters, possibly with digits and punctuation. A mix of scripts, digits alone
// and empty text are all Other.
TEST(CorporateName, TellsKanaAndLatinNames) {
    const struct {
        const char* name;
        const char* text;
        NameScript script;
    } cases[] = {
        {"HalfWidthKana", "ｷﾕ-ﾌﾞﾋﾞｼﾞﾖﾝ", NameScript::Kana},
        {"KatakanaWithMarks", "キューブ・ビジョン", NameScript::Kana},
        {"Hiragana", "ひまわり", NameScript::Kana},
        {"Latin", "ecovisionco.,ltd.", NameScript::Latin},
        {"FullWidthLatinWithDigits", "ＡＢＣ１２３", NameScript::Latin},
        {"Kanji", "山田商事", NameScript::Other},
        {"KanaAndKanji", "エコ商事", NameScript::Other},
        {"KanaAndLatin", "エコABC", NameScript::Other},
        {"DigitsOnly", "123", NameScript::Other},
        {"Empty", "", NameScript::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScriptOf(c.text), c.script);
    }
    // Removing the form leaves a pure kana core, both from transfer text and from a name whose
    // form is written in kanji.
    EXPECT_EQ(ScriptOf(ParseCorporateName("ｶ)ｷﾕ-ﾌﾞﾋﾞｼﾞﾖﾝ").core), NameScript::Kana);
    EXPECT_EQ(ScriptOf(ParseCorporateName("株式会社キューブビジョン").core), NameScript::Kana);
}

// Ill-formed input is not rejected. Each bad byte, or a cut-off sequence as a whole, becomes
// U+FFFD in the core, and empty input gives an empty core.
TEST(CorporateName, IllFormedTextIsNoError) {
    EXPECT_EQ(ParseCorporateName("").core, "");
    EXPECT_EQ(ParseCorporateName("\xff山田").core, "\uFFFD山田");
    EXPECT_EQ(ParseKanaName("\xe3\x81").core, "\uFFFD");
    EXPECT_EQ(ParseEnglishName("").core, "");
    EXPECT_EQ(ScriptOf("\xff"), NameScript::Other);
}

} // namespace
} // namespace quorrel
