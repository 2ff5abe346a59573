#include "engine/CompanyName.h"

#include "web/Cp932Text.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

struct NameCase {
    std::string_view listName; // UTF-8 here, cp932 when passed
    std::string_view normalised;
};

class NormaliseCase : public testing::TestWithParam<NameCase> {};

TEST_P(NormaliseCase, WritesFormsOutAndDropsSpaces) {
    EXPECT_EQ(cp932::ToUtf8(NormaliseCompanyName(cp932::FromUtf8(GetParam().listName))),
              GetParam().normalised);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NormaliseCase,
    testing::Values(NameCase{"（株）山田商事", "株式会社山田商事"},
                    NameCase{"山田商事（有）", "山田商事有限会社"}, NameCase{"山田 商事", "山田商事"},
                    NameCase{"山田　商事", "山田商事"}, NameCase{"（合）ア", "合同会社ア"},
                    NameCase{"（同）ア", "合同会社ア"}, NameCase{"（医）ア", "医療法人ア"},
                    NameCase{"（学）ア", "学校法人ア"}, NameCase{"（独）ア", "独立行政法人ア"},
                    NameCase{"（弁）ア", "弁護士法人ア"}, NameCase{"（名）ア", "合名会社ア"},
                    NameCase{"（一財）ア", "一般財団法人ア"}, NameCase{"（一社）ア", "一般社団法人ア"},
                    NameCase{"（特非）ア", "特定非営利活動法人ア"},
                    NameCase{"（株） 山田（有）", "株式会社山田有限会社"}, // two forms, space after a form
                    NameCase{"（財）山田", "（財）山田"},                  // not in the table
                    NameCase{"(株)山田", "(株)山田"},                      // ASCII brackets are the caller's
                    NameCase{"（ 株 ）山田", "（株）山田"},                // spaces go after the forms
                    NameCase{"\t山田\r", "山田"}, NameCase{"　", ""}, NameCase{"", ""}));

TEST(NormaliseBoundaries, FormsAcrossCharactersAreNotExpanded) {
    // 0x83 then "（株）": the bytes 0x83 0x81 form "メ", so the bracket is not where a character starts.
    std::string text = "\x83";
    text += cp932::FromUtf8("（株）");
    EXPECT_EQ(NormaliseCompanyName(text), text);
}

} // namespace
} // namespace quorrel
