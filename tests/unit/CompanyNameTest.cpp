/*
 * Tests NormaliseCompanyName, which takes a cp932 name, writes each bracketed legal-form
 * abbreviation it knows out in full, and drops spaces and trimmed control characters. Each case is
 * written in UTF-8 and converted to cp932 and back around the call. Forms are matched only where
 * the full-width bracket starts a character, so bytes belonging to a multi-byte character never
 * produce a form.
 */
#include "engine/CompanyName.h"

#include "base/Cp932Text.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

struct NameCase {
    const char* name;
    std::string_view listName; // UTF-8 here, cp932 when passed
    std::string_view normalised;
};

// Lets gtest print a case by its name, which PrintToStringParamName also uses to name each
// instantiated test.
void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.name;
}

class NormaliseCase : public testing::TestWithParam<NameCase> {};

TEST_P(NormaliseCase, WritesFormsOutAndDropsSpaces) {
    EXPECT_EQ(cp932::ToUtf8(NormaliseCompanyName(cp932::FromUtf8(GetParam().listName))),
              GetParam().normalised);
}

// Spaces inside a bracket are removed only after the forms are matched, so "（ 株 ）" stays
// unexpanded.
INSTANTIATE_TEST_SUITE_P(
    Names, NormaliseCase,
    testing::Values(NameCase{"FormInFront", "（株）山田商事", "株式会社山田商事"},
                    NameCase{"FormBehind", "山田商事（有）", "山田商事有限会社"},
                    NameCase{"SpaceDropped", "山田 商事", "山田商事"},
                    NameCase{"IdeographicSpaceDropped", "山田　商事", "山田商事"},
                    NameCase{"GoudouAbbreviation", "（合）ア", "合同会社ア"},
                    NameCase{"GoudouShortForm", "（同）ア", "合同会社ア"},
                    NameCase{"MedicalCorporation", "（医）ア", "医療法人ア"},
                    NameCase{"SchoolCorporation", "（学）ア", "学校法人ア"},
                    NameCase{"IndependentAgency", "（独）ア", "独立行政法人ア"},
                    NameCase{"LawFirm", "（弁）ア", "弁護士法人ア"},
                    NameCase{"GoumeiCompany", "（名）ア", "合名会社ア"},
                    NameCase{"GeneralFoundation", "（一財）ア", "一般財団法人ア"},
                    NameCase{"GeneralAssociation", "（一社）ア", "一般社団法人ア"},
                    NameCase{"NonProfit", "（特非）ア", "特定非営利活動法人ア"},
                    NameCase{"TwoFormsAndSpaceAfterAForm", "（株） 山田（有）", "株式会社山田有限会社"},
                    NameCase{"FormNotInTheTableKept", "（財）山田", "（財）山田"},
                    NameCase{"AsciiBracketsKept", "(株)山田", "(株)山田"},
                    NameCase{"SpacesGoAfterTheForms", "（ 株 ）山田", "（株）山田"},
                    NameCase{"ControlsTrimmed", "\t山田\r", "山田"},
                    NameCase{"IdeographicSpaceOnly", "　", ""}, NameCase{"EmptyName", "", ""}),
    testing::PrintToStringParamName());

TEST(NormaliseBoundaries, FormsAcrossCharactersAreNotExpanded) {
    // 0x83 then "（株）": the bytes 0x83 0x81 form "メ", so the bracket is not where a character starts.
    std::string text = "\x83";
    text += cp932::FromUtf8("（株）");
    EXPECT_EQ(NormaliseCompanyName(text), text);
}

} // namespace
} // namespace quorrel
