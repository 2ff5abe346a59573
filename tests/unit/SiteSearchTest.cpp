/*
 * Tests the search side of a register lookup. FormEncode and SearchFormBody build the exact
 * request body from a token and a company name. FindFormToken takes the token from the lines of a
 * search page. ScanResultList walks the lines of a result page and returns the number of the first
 * row whose name and prefecture match. The page fixtures put one HTML element per line, because
 * the scanner finds a row's fields at fixed line offsets from a row header or a reading line.
 * Every scan takes a stop check, which can end it without a result.
 */
#include "engine/SiteSearch.h"

#include "base/Cp932Text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quorrel {
namespace {

// A stop check that never asks to stop, so each scan below reads to its match or to the last line.
const StopCheck kNeverStop = [] { return false; };

// Letters, digits and the shown marks pass unchanged, and a space becomes '+'. Every other byte,
// control and high bytes included, becomes '%' with two upper-case hex digits.
TEST(FormEncode, KeepsUnreservedEncodesTheRest) {
    EXPECT_EQ(FormEncode("AZaz09!$'()*-.@_"), "AZaz09!$'()*-.@_");
    EXPECT_EQ(FormEncode("a b"), "a+b");
    // '+' and '%' are encoded so that a literal plus or percent is not read back as a space or an
    // escape; '~' is encoded as well.
    EXPECT_EQ(FormEncode("~/&=+%\"#,;"), "%7E%2F%26%3D%2B%25%22%23%2C%3B");
    EXPECT_EQ(FormEncode(std::string("\x01\x7f\x80\xff", 4)), "%01%7F%80%FF");
}

TEST(SearchFormBody, IsByteExact) {
    // The fields between the token and the name, compared as one literal. The length assertion
    // catches an accidental edit of the literal before the long comparison does.
    const std::string fixed =
        "&houzinNmShTypeRbtn=2&_kanaCkbx=on&_noconvCkbx=on&_enCkbx=on&houzinAddrShTypeRbtn=1"
        "&houzinNoShSonotaZyoukenSts=0&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on"
        "&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on&_historyCkbx=on&_hideCkbx=on"
        "&closeCkbx=1&_closeCkbx=on&_chgYmdShTargetCkbx=on&chgYmdEyFromLst=000&chgYmdMFromLst=00"
        "&chgYmdDFromLst=00&chgYmdEyToLst=000&chgYmdMToLst=00&chgYmdDToLst=00&orderRbtn=1&houzinKdRbtn=0"
        "&_historyCkbx=on&orderRbtnEn=1&searchFlg=1&preSyousaiScreenId=KJSCR0101010";
    ASSERT_EQ(fixed.size(), 533u);
    // The name goes in as CP932 with a space and punctuation. The expected tail shows the name
    // field last, its space as '+', '~' as %7E and the unreserved marks unchanged.
    const std::string name = cp932::FromUtf8("株式会社あおば 商事!$'()*-.@_~");
    EXPECT_EQ(
        SearchFormBody("Tok3n", name),
        "&jp.go.nta.houjin_bangou.framework.web.common.CNSFWTokenProcessor.request.token=Tok3n" + fixed +
            "&houzinNmTxtf=%E6%A0%AA%E5%BC%8F%E4%BC%9A%E7%A4%BE%E3%81%82%E3%81%8A%E3%81%B0+%E5%95%86%E4%BA%8B"
            "!$'()*-.@_%7E");
}

// One page for FindFormToken: the lines it reads and the token it should return, empty when no
// line qualifies.
struct TokenCase {
    const char* name;
    std::vector<std::string> lines;
    std::string token;
};

// Lets PrintToStringParamName name each instance by the case name instead of printing its lines.
void PrintTo(const TokenCase& c, std::ostream* out) {
    *out << c.name;
}

// Runs IsCutFromTheFirstTokenLine once for each TokenCase below.
class FormToken : public testing::TestWithParam<TokenCase> {};

TEST_P(FormToken, IsCutFromTheFirstTokenLine) {
    EXPECT_EQ(FindFormToken(GetParam().lines, kNeverStop), GetParam().token);
}

// The start of the hidden input that holds the token. As the cases show, a line counts only when
// it holds this text and a lower-case <form.
const std::string kTokenInput = R"(<input type="hidden" name="jp.go.nta.houjin_bangou.t" )";

// The token is the value up to the next '/', with quotes, spaces and every value= of any letter
// case taken out, so value="aVALUE=b" gives ab. Only the first line holding both <form and the
// marker is read. A value on a later line, a value with no slash after it, or an upper-case FORM
// gives an empty token.
INSTANTIATE_TEST_SUITE_P(
    Pages, FormToken,
    testing::Values(
        TokenCase{
            "HiddenInput", {"<html>", "<form id=\"f\">" + kTokenInput + R"(value="abc123" />)"}, "abc123"},
        TokenCase{"IndentedLine", {"\t  <form>" + kTokenInput + R"(value="x9" />  )"}, "x9"},
        TokenCase{"TokenCutAtASlash", {"<form>" + kTokenInput + R"(value="ab/cd" />)"}, "ab"},
        TokenCase{"ValueOfAnyCaseRemoved", {"<form>" + kTokenInput + R"(value="aVALUE=b" />)"}, "ab"},
        TokenCase{"NoValueOnTheFirstTokenLine",
                  {"<form>" + kTokenInput + ">", "<form>" + kTokenInput + R"(value="late" />)"},
                  ""},
        TokenCase{"NoSlashAfterTheValue", {"<form>" + kTokenInput + R"(value="abc">)"}, ""},
        TokenCase{"MarkerOutsideAFormLine", {kTokenInput + R"(value="no" />)"}, ""},
        TokenCase{"FormLineWithoutTheMarker", {R"(<form><input value="no" />)"}, ""},
        TokenCase{"UpperCaseTag", {"<FORM>" + kTokenInput + R"(value="no" />)"}, ""}),
    testing::PrintToStringParamName());

TEST(SearchFormBody, TakesTheTokenAsItWasRead) {
    // A token is inserted unencoded, even with characters that form encoding would change.
    const std::string body = SearchFormBody("a+b=c%2F", "x");
    EXPECT_TRUE(body.starts_with("&jp.go.nta.houjin_bangou.framework.web.common.CNSFWTokenProcessor.request."
                                 "token=a+b=c%2F&houzinNmShTypeRbtn=2"))
        << body;
}

// A stop check that says stop at once ends the search with an empty token, though the page holds
// one.
TEST(FormToken, StopsWhenAskedTo) {
    const std::vector<std::string> lines{"<html>", "<form>" + kTokenInput + R"(value="abc" />)"};
    EXPECT_EQ(FindFormToken(lines, [] { return true; }), "");
}

// One result of the list, one element per line. With a reading, line +7 is the reading line and the
// name and address move two lines down.
std::vector<std::string> ResultRow(const std::string& number, const std::string& name,
                                   const std::string& address, bool withReading,
                                   const std::string& readingLine = R"(<div class="furigana">かな</div>)") {
    // Lines +0 to +6: the row header, the number on +1 with leading spaces the scanner must trim,
    // and five markup lines.
    std::vector<std::string> lines{
        R"(<th scope="row">)", "  " + number, "</th>", "<td>", "<ul>", "<li>", "</li>"};
    // A row is 15 lines without a reading and 17 with one.
    if (withReading)
        lines.insert(lines.end(), {readingLine, "<li>"});
    // Name, four filler lines, then the address in a span. The row ends at +14 without a reading
    // and at +16 with one.
    lines.insert(lines.end(),
                 {"<li>" + name + "</li>",
                  "<li>",
                  "</li>",
                  "<li>",
                  "</li>",
                  "<li><span>" + address + "</span></li>",
                  "</ul>",
                  "</td>"});
    return lines;
}

// Two opening lines, the rows in order, then the trailing closing lines, three by default.
std::vector<std::string> Page(std::initializer_list<std::vector<std::string>> parts,
                              std::size_t trailing = 3) {
    std::vector<std::string> lines{"<html>", "<table>"};
    for (const auto& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    lines.insert(lines.end(), trailing, "</table>");
    return lines;
}

// Converts the UTF-8 literals to CP932 for the scanner and never asks to stop.
std::optional<std::string> Scan(const std::vector<std::string>& lines, const char* name, const char* pref) {
    return ScanResultList(lines, cp932::FromUtf8(name), cp932::FromUtf8(pref), kNeverStop);
}

// The second and third rows both lie in 東京都. The second wins because the scan returns the first
// match in page order.
TEST(ResultList, FirstResultInThePrefectureWins) {
    const auto page = Page({ResultRow("1000000000001", "株式会社さくら", "大阪府大阪市北区梅田", false),
                            ResultRow("1000000000002", "株式会社さくら", "東京都千代田区丸の内", true),
                            ResultRow("1000000000003", "株式会社さくら", "東京都千代田区神田", false)});
    EXPECT_EQ(Scan(page, "株式会社さくら", "東京都"), "1000000000002");
    EXPECT_EQ(Scan(page, "株式会社さくら", "大阪府"), "1000000000001");
    EXPECT_EQ(Scan(page, "株式会社さくら", ""), "1000000000001") << "no prefecture: any address";
    EXPECT_EQ(Scan(page, "株式会社さくら", "京都府"), std::nullopt);
    EXPECT_EQ(Scan(page, "株式会社さく", ""), std::nullopt) << "names compare whole";
}

// ASCII letters fold case, so abc matches ABC. Full-width letters match only full-width ones, so
// each search finds a different row.
TEST(ResultList, LatinLettersCompareWithoutCaseButWidthCounts) {
    const auto page = Page({ResultRow("2000000000001", "ABC株式会社", "東京都港区", false),
                            ResultRow("2000000000002", "ＡＢＣ株式会社", "東京都港区", true)});
    EXPECT_EQ(Scan(page, "abc株式会社", "東京都"), "2000000000001");
    EXPECT_EQ(Scan(page, "ａｂｃ株式会社", "東京都"), "2000000000002");
}

TEST(ResultList, NamesCompareWithoutTheirSpaces) {
    // The register writes many names with spaces; a normalised search name never holds one.
    const struct {
        const char* caseName;
        const char* resultName;
        const char* searchName;
        bool withReading;
        bool found;
    } cases[] = {
        {"IdeographicSpace",
         "株式会社Ｎｅｘｔ　Ｉｎｎｏｖａｔｉｏｎ",
         "株式会社ＮｅｘｔＩｎｎｏｖａｔｉｏｎ",
         false,
         true},
        {"SpacesOfBothWidths",
         "Ｎｅｘｔ 　Ｉｎｎｏ　ｖａｔｉｏｎ 株式会社",
         "ＮｅｘｔＩｎｎｏｖａｔｉｏｎ株式会社",
         true,
         true},
        {"CaseStillIgnored", "NEXT INNOVATION株式会社", "nextinnovation株式会社", false, true},
        {"StillComparedWhole", "株式会社Ｎｅｘｔ　Ｉｎｎｏｖａｔｉｏｎ", "株式会社Ｎｅｘｔ", false, false},
        {"WidthStillCounts",
         "株式会社Ｎｅｘｔ　Ｉｎｎｏｖａｔｉｏｎ",
         "株式会社NextInnovation",
         false,
         false},
    };
    // Each case is a page of one row. withReading checks that spaces are dropped when the name
    // sits at +9 as well as at +7.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caseName);
        const auto page =
            Page({ResultRow("7000000000001", c.resultName, "東京都千代田区大手町", c.withReading)});
        EXPECT_EQ(Scan(page, c.searchName, "東京都"),
                  c.found ? std::optional<std::string>("7000000000001") : std::nullopt);
    }
}

TEST(ResultList, ReadsNameAndAddressAtTheirOffsets) {
    // Without a reading the name is on line +7 and the address on +12; a reading line on +7 moves
    // them to +9 and +14. Reading the wrong line finds no match.
    for (const bool withReading : {false, true}) {
        const auto page = Page({ResultRow("3000000000001", "株式会社かえで", "北海道札幌市", withReading)});
        EXPECT_EQ(Scan(page, "株式会社かえで", "北海道"), "3000000000001") << withReading;
        // In the reading case the reading text sits on +7; taking it for the name would make this
        // search match.
        EXPECT_EQ(Scan(page, "かな", ""), std::nullopt) << withReading;
    }
}

TEST(ResultList, RowHeaderOffsetsHoldWhenTheReadingIsNotADiv) {
    // The reading marker on a line that is not a reading line ("<di"): only the row header's own
    // offsets (+9 and +14) find the result.
    const auto page = Page({ResultRow(
        "3000000000002", "株式会社かえで", "北海道札幌市", true, R"(<p class="furigana">かな</p>)")});
    EXPECT_EQ(Scan(page, "株式会社かえで", "北海道"), "3000000000002");
}

TEST(ResultList, IndentedLinesAreRecognised) {
    // A row header and, after it, a reading line of a result of its own, every line indented.
    auto lines = ResultRow("3000000000003", "株式会社いちょう", "岩手県盛岡市", false);
    lines.insert(lines.end(),
                 {R"(<div class="furigana">かな</div>)",
                  "<p>",
                  "株式会社ぶな",
                  "<p>",
                  "<p>",
                  "<p>",
                  "<p>",
                  "<span>秋田県秋田市</span>",
                  "</table>"});
    for (auto& line : lines)
        line = " \t " + line;
    EXPECT_EQ(Scan(lines, "株式会社いちょう", "岩手県"), "3000000000003");
    EXPECT_EQ(Scan(lines, "株式会社ぶな", "秋田県"), "3000000000003");
}

TEST(ResultList, RowHeaderNeedsFourteenLinesAfterIt) {
    // A result without a reading, cut right after its address line (+12): it needs line +14 to exist.
    auto row = ResultRow("4000000000001", "株式会社もみじ", "愛知県名古屋市", false);
    // Keeps row lines +0 to +12, so the address is the last row line. The <table> line before the
    // row shifts every index by one.
    row.resize(13);
    std::vector<std::string> lines{R"(<table>)"};
    lines.insert(lines.end(), row.begin(), row.end());
    lines.push_back("</td>"); // line +13
    // The name and address are present, yet the header does not match without line +14.
    EXPECT_EQ(Scan(lines, "株式会社もみじ", "愛知県"), std::nullopt);
    lines.push_back("</tr>"); // line +14
    EXPECT_EQ(Scan(lines, "株式会社もみじ", "愛知県"), "4000000000001");
}

TEST(ResultList, ReadingLineNeedsSevenLinesAfterItAndTakesTheLastNumber) {
    // A reading line on its own is matched with the number of the row header read before it.
    std::vector<std::string> lines = ResultRow("5000000000001", "株式会社べつ", "沖縄県那覇市", false);
    lines.insert(lines.end(),
                 {R"(<div class="furigana">かな</div>)",
                  "<p>",
                  "株式会社つばき",
                  "<p>",
                  "<p>",
                  "<p>",
                  "<p>",
                  "<span>宮城県仙台市</span>"});
    EXPECT_EQ(Scan(lines, "株式会社つばき", "宮城県"), "5000000000001");
    // Drops the reading line's address at +7, so the reading line no longer has seven lines after
    // it.
    lines.pop_back();
    EXPECT_EQ(Scan(lines, "株式会社つばき", "宮城県"), std::nullopt);
}

TEST(ResultList, ReadingLineBeforeAnyRowHeaderGivesAnEmptyNumber) {
    const std::vector<std::string> lines{
        R"(<div class="furigana">かな</div>)", "", "株式会社つばき", "", "", "", "", "宮城県仙台市"};
    // A found result with an empty number, as opposed to std::nullopt for no match.
    EXPECT_EQ(Scan(lines, "株式会社つばき", "宮城県"), "");
}

TEST(ResultList, StopsWhenAskedTo) {
    const auto page = Page({ResultRow("6000000000001", "株式会社はな", "東京都港区", false)});
    int asked = 0;
    // The check says no on its first call and stop on every later one. The nullopt shows that a
    // stop asked for after the first call ends the scan without a result, though the page holds a
    // matching row.
    EXPECT_EQ(ScanResultList(page, cp932::FromUtf8("株式会社はな"), "", [&] { return ++asked > 1; }),
              std::nullopt);
}

} // namespace
} // namespace quorrel
