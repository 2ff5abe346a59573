#include "base/Cp932Text.h"
#include "engine/ListFile.h"
#include "engine/Unithread.h"
#include "tests/support/TemporaryFolder.h"

#include <array>
#include <fstream>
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

TEST(LostCharacters, AreWrittenAsAQuestionMarkThatPreparationKeeps) {
    // A line of a UTF-8 list, read and prepared as a run reads and prepares it. The lookups see the
    // cells as before, without the characters cp932 cannot hold (in a number a "-", as for the list's
    // own "?"); the cells that lost one are written with a "?" in its place, while the list's own
    // "?" still goes.
    const struct {
        const char* caseName;
        std::string line;                // UTF-8, or broken
        std::array<std::string, 3> seen; // name, address, number as the lookups see them
        std::array<std::string, 3> lost; // as they are written; empty: the cell lost nothing
    } cases[] = {
        {"NameOutsideCp932",
         "益子醬油株式会社,東京都千代田区,1",
         {"益子油株式会社", "東京都千代田区", "1"},
         {"益子?油株式会社", "", ""}},
        {"AddressOutsideCp932",
         "あおば,山形県鶴岡市𣗄代字桃平１２３番地",
         {"あおば", "山形県鶴岡市代字桃平１２３番地", ""},
         {"", "山形県鶴岡市?代字桃平１２３番地", ""}},
        {"TheListsOwnSignsStillGo",
         "\"*𠮷野屋?\",東京都(中央区)+?𠮷,",
         {"野屋", "東京都-中央区-", ""},
         {"?野屋", "東京都-中央区-?", ""}},
        {"LostAtTheEdgesOfACell", "a,  𠮷 \t, 𠮷", {"a", "", "-"}, {"", "?", "?"}},
        {"NumberOutsideCp932", ",,12𠮷3", {"", "", "12-3"}, {"", "", "12?3"}},
        {"QuotedCommaStaysInItsCell", "\"a,😀\",b\xFF,c", {"a,", "b", "c"}, {"a,?", "b?", ""}},
        {"IbmKanjiIsInCp932", "株式会社あおば,髙島屋", {"株式会社あおば", "髙島屋", ""}, {"", "", ""}},
    };
    const test::TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caseName);
        // The byte-order mark makes even a broken line UTF-8.
        std::ofstream(folder / "list.csv", std::ios::binary) << "\xEF\xBB\xBF" << c.line << "\n";
        const ListText list = ReadListFile(folder / "list.csv");
        ASSERT_EQ(list.lines.size(), 1u);
        RowFields row;
        PrepareRow(SplitListFields(cp932::Trim(list.lines[0])), {0, 1, 2}, row);
        MarkLostCharacters(list, 0, {0, 1, 2}, row);
        EXPECT_EQ(
            (std::array{row.RowName, row.RowAddress, row.RowCorpNo}),
            (std::array{cp932::FromUtf8(c.seen[0]), cp932::FromUtf8(c.seen[1]), cp932::FromUtf8(c.seen[2])}));
        EXPECT_EQ(
            (std::array{row.RowNameLost, row.RowAddressLost, row.RowCorpNoLost}),
            (std::array{cp932::FromUtf8(c.lost[0]), cp932::FromUtf8(c.lost[1]), cp932::FromUtf8(c.lost[2])}));

        // Left as they were by the lookup, the values are written with their "?".
        const RowFields prepared = row;
        const bool anyLost = !c.lost[0].empty() || !c.lost[1].empty() || !c.lost[2].empty();
        EXPECT_EQ(WriteLostCharacters(row, prepared), anyLost);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(cp932::ToUtf8(std::array{row.RowName, row.RowAddress, row.RowCorpNo}[i]),
                      c.lost[i].empty() ? c.seen[i] : c.lost[i]);
    }
}

TEST(LostCharacters, AValueTheLookupReplacedStaysAsTheLookupGaveIt) {
    RowFields row;
    row.RowName = cp932::FromUtf8("益子油株式会社");
    row.RowNameLost = cp932::FromUtf8("益子?油株式会社");
    row.RowCorpNo = "1";
    row.RowCorpNoLost = "1?";
    const RowFields prepared = row;
    row.RowName = cp932::FromUtf8("株式会社あおば商事"); // the number's registered name
    row.RowCorpNo = "7000012050002";                     // a match
    EXPECT_FALSE(WriteLostCharacters(row, prepared));
    EXPECT_EQ(cp932::ToUtf8(row.RowName), "株式会社あおば商事");
    EXPECT_EQ(row.RowCorpNo, "7000012050002");
}

} // namespace
} // namespace quorrel
