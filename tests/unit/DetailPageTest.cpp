#include "engine/DetailPage.h"

#include "base/Cp932Text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quorrel {
namespace {

const StopCheck kNeverStop = [] { return false; };

RowFields ListRow() {
    RowFields row;
    row.RowCorpNo = "1234567890123";
    row.RowName = cp932::FromUtf8("リストの名前");
    row.RowAddress = cp932::FromUtf8("リストの住所");
    return row;
}

RowFields Scan(const std::vector<std::string>& lines, const StopCheck& stop = kNeverStop) {
    RowFields row = ListRow();
    ScanDetailPage(lines, row, stop);
    return row;
}

std::string Utf8(const std::string& text) {
    return cp932::ToUtf8(text);
}

TEST(DetailPage, ReadsNameAndJoinedAddress) {
    const auto row = Scan({"<dl>",
                           "<dt>法人番号</dt>",
                           "<dd>1234567890123</dd>",
                           "  <dt>商号又は名称</dt>",
                           "<dd>",
                           "株式会社 あおば",
                           "</dd>",
                           "<dt>本店又は主たる事務所の所在地</dt>",
                           "<dd>",
                           "  <span>東京都千代田区</span>",
                           "",
                           "<span></span>",
                           "<span>丸の内１丁目</span>  ",
                           "</dd>",
                           "</dl>"});
    EXPECT_EQ(Utf8(row.RowName), "株式会社 あおば");
    EXPECT_EQ(Utf8(row.RowAddress), "東京都千代田区 丸の内１丁目");
}

TEST(DetailPage, TakesAtMostNineValueLines) {
    std::vector<std::string> lines{"<dt>商号又は名称</dt>"};
    for (int i = 1; i <= 10; ++i)
        lines.push_back(std::to_string(i));
    lines.insert(lines.end(), {"</dd>", "</html>"});
    EXPECT_EQ(Scan(lines).RowName, "1 2 3 4 5 6 7 8 9");
}

TEST(DetailPage, LastLineOfThePageIsNeverAValue) {
    EXPECT_EQ(Scan({"<dt>商号又は名称</dt>", "名前", "</html>"}).RowName, cp932::FromUtf8("名前"));
    EXPECT_EQ(Scan({"<dt>商号又は名称</dt>", "名前"}).RowName, "") << "the label empties the list's name";
    EXPECT_EQ(Scan({"<dt>本店又は主たる事務所の所在地</dt>", "住所"}).RowAddress, "");
}

TEST(DetailPage, AddressLabelEndsTheScan) {
    const auto row = Scan({"<dt>本店又は主たる事務所の所在地</dt>",
                           "東京都",
                           "</dd>",
                           "<dt>商号又は名称</dt>",
                           "名前",
                           "</dd>",
                           "</html>"});
    EXPECT_EQ(Utf8(row.RowAddress), "東京都");
    EXPECT_EQ(Utf8(row.RowName), "リストの名前");
}

TEST(DetailPage, LastNameLabelBeforeTheAddressWins) {
    const auto row = Scan({"<dt>商号又は名称</dt>",
                           "旧名",
                           "</dd>",
                           "<dt>商号又は名称</dt>",
                           "新名",
                           "<dt>other</dt>",
                           "</html>"});
    EXPECT_EQ(Utf8(row.RowName), "新名");
}

TEST(DetailPage, LabelWithItsValueOnOneLineIsNoLabel) {
    const auto row = Scan({"<dt>商号又は名称</dt><dd>株式会社あおば</dd>",
                           "</dd>",
                           "<dd><dt>本店又は主たる事務所の所在地</dt>",
                           "東京都",
                           "</dd>",
                           "</html>"});
    EXPECT_EQ(Utf8(row.RowName), "リストの名前");
    EXPECT_EQ(Utf8(row.RowAddress), "リストの住所");
}

TEST(DetailPage, StopsWhenAskedTo) {
    int asked = 0;
    const auto row = Scan({"<dt>商号又は名称</dt>",
                           "名前",
                           "続き",
                           "</dd>",
                           "<dt>本店又は主たる事務所の所在地</dt>",
                           "東京都",
                           "</dd>",
                           "</html>"},
                          [&] { return ++asked > 1; });
    EXPECT_EQ(Utf8(row.RowName), "名前") << "the value ends at the next check";
    EXPECT_EQ(Utf8(row.RowAddress), "リストの住所");
}

} // namespace
} // namespace quorrel
