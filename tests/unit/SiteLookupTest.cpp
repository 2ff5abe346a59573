// The two lookups of a row against the HTTPS stand-in of the site: the search form the engine really
// sends for an address, the pauses that pace the site, and what a row's requests come to when the
// site drops or cuts an answer.

#include "base/Cp932Text.h"
#include "engine/DetailPage.h"
#include "engine/SiteSearch.h"
#include "refdb/AreaCityStore.h"
#include "tests/support/StandInSite.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quorrel {
namespace {

using namespace std::chrono_literals;

// Runs the lookups' steps at once, on the real reference data of this build.
class DirectContext : public LookupContext {
public:
    explicit DirectContext(std::filesystem::path scratch)
        : store_(QUORREL_TEST_REFDB), scratch_(std::move(scratch)) {}
    bool Terminated() const override { return false; }
    void Synchronize(const std::function<void()>& step) override { step(); }
    AreaCityStore& Store() override { return store_; }
    const std::string& SiteCookie() const override { return cookie_; }
    const std::filesystem::path& ScratchFile() const override { return scratch_; }

private:
    AreaCityStore store_;
    std::string cookie_;
    std::filesystem::path scratch_;
};

class SiteLookup : public testing::Test {
protected:
    void SetUp() override {
        site_ = &test::StandInSite::Shared();
        site_->Reset();
        context_ = std::make_unique<DirectContext>(site_->Folder() / "lookup-scratch.dat");
    }
    void TearDown() override {
        std::filesystem::remove(context_->ScratchFile());
        EXPECT_EQ(site_->Violations(), std::vector<std::string>{});
    }

    // A row as the list gives it (UTF-8), with a corporate number of its own.
    static RowFields Row(const std::string& name, const std::string& address,
                         const std::string& corpNo = "") {
        RowFields row;
        row.RowName = cp932::FromUtf8(name);
        row.RowAddress = cp932::FromUtf8(address);
        row.RowCorpNo = corpNo;
        return row;
    }

    // The search form body as the stand-in received it, from the name parameter on.
    std::string SentNameAndNarrowing() const {
        const std::string raw = site_->LastRequest("/kensaku-kekka.html");
        const std::string body = raw.substr(raw.find("\r\n\r\n") + 4);
        return body.substr(body.find("&houzinNmTxtf="));
    }

    test::StandInSite* site_ = nullptr;
    std::unique_ptr<DirectContext> context_;
};

struct NarrowingCase {
    const char* name;
    const char* address;
    std::string tail; // after the encoded name
};

void PrintTo(const NarrowingCase& c, std::ostream* out) {
    *out << c.name;
}

class SearchNarrowing : public SiteLookup, public testing::WithParamInterface<NarrowingCase> {};

TEST_P(SearchNarrowing, SendsTheCodesOfTheAddress) {
    RowFields row = Row("株式会社さくら物産", GetParam().address);
    EXPECT_EQ(SearchCorpNo(row, *context_), SiteAnswer::Answered);
    EXPECT_EQ(SentNameAndNarrowing(), "&houzinNmTxtf=" + FormEncode("株式会社さくら物産") + GetParam().tail);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, SearchNarrowing,
    testing::Values(NarrowingCase{"PrefectureAndCity",
                                  "大阪府大阪市北区梅田",
                                  "&prefectureLst=27&cityLst=127&houzinNoShTyoumeSts=0"},
                    NarrowingCase{"PrefectureFromTheCityAlone",
                                  "大阪市北区梅田１丁目",
                                  "&prefectureLst=27&cityLst=127&houzinNoShTyoumeSts=0"},
                    // The first 市 ends the city, "市", which has no code.
                    NarrowingCase{
                        "CityWithoutCode", "千葉県市川市八幡", "&prefectureLst=12&houzinNoShTyoumeSts=0"},
                    NarrowingCase{"NoCity", "東京都千代田", "&prefectureLst=13&houzinNoShTyoumeSts=0"},
                    NarrowingCase{"UnknownPrefecture", "架空県どこか市１丁目", "&houzinNoShTyoumeSts=0"}),
    testing::PrintToStringParamName());

TEST_F(SiteLookup, ThePausesPaceTheSite) {
    // 300 ms after the top page and 300 ms after the post; 1000 ms after a detail page.
    RowFields search = Row("株式会社さくら物産", "大阪府大阪市北区梅田");
    auto start = std::chrono::steady_clock::now();
    SearchCorpNo(search, *context_);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 600ms);

    RowFields detail = Row("", "", "2100000001011");
    start = std::chrono::steady_clock::now();
    FetchDetailPage(detail, *context_);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);
}

// What a row's requests come to when the site drops or cuts its answers; the row then keeps the
// values the list gave it.
struct FailureCase {
    const char* name;
    std::string path; // the page whose next requests are planned
    std::vector<std::string> steps;
    bool search; // searched by name and address, or looked up by number
    SiteAnswer answer;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class FailedRequests : public SiteLookup, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedRequests, LeaveTheRowAsTheListGaveIt) {
    const FailureCase& c = GetParam();
    site_->Plan(c.path, c.steps);
    // Both would be found: the search on the Osaka one, the number on its page.
    RowFields row = c.search ? Row("株式会社さくら物産", "大阪府大阪市北区梅田", "1111111111111")
                             : Row("", "", "2100000001011");
    const RowFields before = row;
    // What an earlier request of the run left behind must not be read for this row either.
    std::ofstream(context_->ScratchFile(), std::ios::binary)
        << "<dl>\n<dt>商号又は名称</dt>\n<dd>\n株式会社まえのぺーじ\n</dd>\n"
           "<dt>本店又は主たる事務所の所在地</dt>\n<dd>\n東京都港区\n</dd>\n</dl>\n";
    EXPECT_EQ(c.search ? SearchCorpNo(row, *context_) : FetchDetailPage(row, *context_), c.answer);
    EXPECT_EQ(row.RowCorpNo, before.RowCorpNo);
    EXPECT_EQ(cp932::ToUtf8(row.RowName), cp932::ToUtf8(before.RowName));
    EXPECT_EQ(cp932::ToUtf8(row.RowAddress), cp932::ToUtf8(before.RowAddress));
    EXPECT_EQ(row.RowSourceUrl, "");
}

TEST_F(SiteLookup, WithoutFailuresBothRowsAreFound) {
    RowFields search = Row("株式会社さくら物産", "大阪府大阪市北区梅田", "1111111111111");
    EXPECT_EQ(SearchCorpNo(search, *context_), SiteAnswer::Answered);
    EXPECT_EQ(search.RowCorpNo, "5100000003046");
    EXPECT_EQ(search.RowSourceUrl, site_->BaseUrl() + "henkorireki-johoto.html?selHouzinNo=5100000003046");

    RowFields detail = Row("", "", "2100000001011");
    EXPECT_EQ(FetchDetailPage(detail, *context_), SiteAnswer::Answered);
    EXPECT_EQ(cp932::ToUtf8(detail.RowName), "株式会社あおば商事");
    EXPECT_EQ(cp932::ToUtf8(detail.RowAddress), "東京都千代田区 丸の内１丁目１番１号");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FailedRequests,
    testing::Values(
        FailureCase{"TopPageDropped", "/", {"drop"}, true, SiteAnswer::NoAnswer},
        FailureCase{"TopPageCut", "/", {"cut"}, true, SiteAnswer::Unanswered},
        FailureCase{"PostDropped", "/kensaku-kekka.html", {"drop"}, true, SiteAnswer::Unanswered},
        FailureCase{"ResultListCut", "/kensaku-kekka.html", {"cut"}, true, SiteAnswer::Unanswered},
        FailureCase{"DetailDropped", "/henkorireki-johoto.html", {"drop"}, false, SiteAnswer::NoAnswer},
        FailureCase{"DetailCut", "/henkorireki-johoto.html", {"cut"}, false, SiteAnswer::Unanswered}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorrel
