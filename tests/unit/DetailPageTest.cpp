/*
 * Tests ScanDetailPage, which reads a corporation's detail page given as UTF-8 lines and
 * overwrites the name and address of a RowFields row filled from a list page, storing them as
 * CP932. Each test starts from ListRow, so a field that still holds its list value shows the scan
 * left it alone. The scan takes a line holding only a name or address dt label as the start of a
 * value. It joins the tag-stripped, non-empty lines after it with single spaces and ends once the
 * address value is read. It sets RowPageLossy when a stored value lost a character that CP932
 * cannot hold, and it asks a StopCheck whether to give up early.
 */
#include "engine/DetailPage.h"

#include "base/Cp932Text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quorrel {
namespace {

// The default check for Scan, which lets every scan run to its end.
const StopCheck kNeverStop = [] { return false; };

// Fields hold CP932 like the scan's output, hence the FromUtf8 conversions.
RowFields ListRow() {
    RowFields row;
    row.RowCorpNo = "1234567890123";
    row.RowName = cp932::FromUtf8("リストの名前");
    row.RowAddress = cp932::FromUtf8("リストの住所");
    return row;
}

// Every call scans into a fresh ListRow, so results of earlier calls cannot leak in.
RowFields Scan(const std::vector<std::string>& lines, const StopCheck& stop = kNeverStop) {
    RowFields row = ListRow();
    ScanDetailPage(lines, row, stop);
    return row;
}

// Stored fields are CP932, so they are turned back into UTF-8 to compare with the literals.
std::string Utf8(const std::string& text) {
    return cp932::ToUtf8(text);
}

TEST(DetailPage, ReadsNameAndJoinedAddress) {
    // Tags and surrounding blanks are dropped, the empty line and empty span add nothing, and the
    // remaining pieces join with one space. The corporate number label changes no field, and
    // leading spaces before a label are allowed.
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

// The label is followed by ten value lines with no </dd> until after them; only "1" to "9" are
// taken and the tenth is left out.
TEST(DetailPage, TakesAtMostNineValueLines) {
    std::vector<std::string> lines{"<dt>商号又は名称</dt>"};
    for (int i = 1; i <= 10; ++i)
        lines.push_back(std::to_string(i));
    lines.insert(lines.end(), {"</dd>", "</html>"});
    EXPECT_EQ(Scan(lines).RowName, "1 2 3 4 5 6 7 8 9");
}

// A value line is only taken when another line follows it. If the page ends right after the value,
// the label has already cleared the field, so both the page's value and the list's value are lost.
TEST(DetailPage, LastLineOfThePageIsNeverAValue) {
    EXPECT_EQ(Scan({"<dt>商号又は名称</dt>", "名前", "</html>"}).RowName, cp932::FromUtf8("名前"));
    EXPECT_EQ(Scan({"<dt>商号又は名称</dt>", "名前"}).RowName, "") << "the label empties the list's name";
    EXPECT_EQ(Scan({"<dt>本店又は主たる事務所の所在地</dt>", "住所"}).RowAddress, "");
}

// Once the address value closes, the scan is over: the later name label is never read and the list
// name survives.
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

// A second name label starts the name over, and the <dt>other</dt> line ends the value as </dd>
// would, since "other" is not appended.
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

// Neither line holds only a dt label, so neither counts and both list values stay.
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

// A character CP932 cannot hold becomes '?' and sets RowPageLossy. One that appears only inside a
// tag is stripped with the tag, and a literal '?' from the page is not counted as loss. Loss in a
// name that a later name label replaced is forgotten along with that name.
TEST(DetailPage, SaysWhenAValueHoldsACharacterCp932CannotHold) {
    const struct {
        const char* caseName;
        std::vector<std::string> nameLines; // the value lines under the name label
        std::string name;                   // as read
        bool lossy;
    } cases[] = {
        {"InTheName", {"株式会社𠮷野屋"}, "株式会社?野屋", true},
        {"InALaterLine", {"株式会社", "<span>益子醬油</span>"}, "株式会社 益子?油", true},
        {"OnlyInATag", {"<span title=\"𠮷\">株式会社あおば</span>"}, "株式会社あおば", false},
        {"TheSitesOwnQuestionMark", {"株式会社あおば?"}, "株式会社あおば?", false},
        {"InAnOlderNameOnly",
         {"株式会社𠮷野屋", "</dd>", "<dt>商号又は名称</dt>", "株式会社よしの"},
         "株式会社よしの",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caseName);
        // Each case's lines sit under one name label, followed by a fixed address block that ends
        // the scan.
        std::vector<std::string> lines{"<dt>商号又は名称</dt>"};
        lines.insert(lines.end(), c.nameLines.begin(), c.nameLines.end());
        lines.insert(lines.end(),
                     {"</dd>", "<dt>本店又は主たる事務所の所在地</dt>", "東京都中央区", "</dd>", "</html>"});
        const auto row = Scan(lines);
        EXPECT_EQ(Utf8(row.RowName), c.name);
        EXPECT_EQ(row.RowPageLossy, c.lossy);
    }
    // Loss in the address sets the same flag.
    const auto address =
        Scan({"<dt>本店又は主たる事務所の所在地</dt>", "山形県鶴岡市𣗄代", "</dd>", "</html>"});
    EXPECT_EQ(Utf8(address.RowAddress), "山形県鶴岡市?代");
    EXPECT_TRUE(address.RowPageLossy);
}

// The check returns true from its second call onward; by then only "名前" has been taken. The name
// keeps that partial value and the address is never read, so it keeps the list's value.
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
