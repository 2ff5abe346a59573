#include "base/Cp932Text.h"
#include "engine/Unithread.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quorrel {
namespace {

struct PrepareCase {
    const char* caseName;
    std::string name, address, number;          // list cells (UTF-8)
    std::string rowName, rowAddress, rowCorpNo; // prepared values (UTF-8)
};

void PrintTo(const PrepareCase& c, std::ostream* out) {
    *out << c.caseName;
}

class RowPreparation : public testing::TestWithParam<PrepareCase> {};

TEST_P(RowPreparation, CleansEachRole) {
    const auto& c = GetParam();
    RowFields row;
    PrepareRow(
        {cp932::FromUtf8(c.name), cp932::FromUtf8(c.address), cp932::FromUtf8(c.number)}, {0, 1, 2}, row);
    EXPECT_EQ(cp932::ToUtf8(row.RowName), c.rowName);
    EXPECT_EQ(cp932::ToUtf8(row.RowAddress), c.rowAddress);
    EXPECT_EQ(cp932::ToUtf8(row.RowCorpNo), c.rowCorpNo);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, RowPreparation,
    testing::Values(
        PrepareCase{"ParenthesesPerRole",
                    "(株)あおば",
                    "東京都(丸の内)1-1",
                    "(1)",
                    "（株）あおば",
                    "東京都-丸の内-1-1",
                    "（1）"},
        PrepareCase{
            "SignsAndBlanksRemoved", " \"あお?ば*+\" ", " 東京\"都?*+ ", "12+3", "あおば", "東京都", "123"},
        PrepareCase{"OnlySigns", "?*+\"", "\"\"", "", "", "", ""},
        PrepareCase{"FullWidthDigitsNarrowed", "", "", "１２３４５６７８９０１２３", "", "", "1234567890123"},
        PrepareCase{"QuestionMarkInANumberBecomesHyphen", "", "", "12?3", "", "", "12-3"},
        PrepareCase{"FullWidthParenthesesRoundTrip", "", "", "（１）", "", "", "（1）"},
        PrepareCase{"TrailBytes5CStay", "ソ表", "ソ表(", "", "ソ表", "ソ表-", ""}),
    testing::PrintToStringParamName());

TEST(RowPreparation, RoleOutsideTheLineStaysEmpty) {
    RowFields row;
    row.RowName = "old";
    PrepareRow({"a", "b"}, {-1, 1, 5}, row);
    EXPECT_EQ(row.RowName, "");
    EXPECT_EQ(row.RowAddress, "b");
    EXPECT_EQ(row.RowCorpNo, "");
}

} // namespace
} // namespace quorrel
