// The two HTTP operations against the HTTPS stand-in of the site on 127.0.0.1: what the site
// receives, what ends up in the file, and what happens when no answer comes.

#include "base/Cp932Text.h"
#include "engine/SiteSearch.h"
#include "tests/support/StandInSite.h"
#include "tests/support/TemporaryFolder.h"
#include "web/Unicommon.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quorrel {
namespace {

using test::ClosedPort;
using test::ReadBytes;
using test::StandInSite;
using test::WriteBytes;

// The exact browser identity expected in the User-Agent header of both the GET and the POST.
constexpr char kUserAgent[] = "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:57.0) Gecko/20100101 Firefox/57.0";
// Written to the file before a request, so a test can see whether the request replaced it.
constexpr char kPreviousContent[] = "previous page\r\n";
// The header lines of a raw request whose names are in names, in the order received.
std::vector<std::string> HeaderLines(const std::string& raw, const std::vector<std::string>& names) {
    std::vector<std::string> found;
    // Only the header section up to the blank line is searched; without a blank line the whole
    // text is searched.
    std::istringstream in(raw.substr(0, raw.find("\r\n\r\n")));
    for (std::string line; std::getline(in, line);) {
        // getline splits on '\n' only, so the '\r' of each CRLF is trimmed here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        for (const auto& name : names) {
            // rfind at position 0 is a starts-with test, so "Name: " must open the line and a
            // header merely mentioning the name does not match; repeated headers are each kept.
            if (line.rfind(name + ": ", 0) == 0)
                found.push_back(line);
        }
    }
    return found;
}

// Sets, or with nullptr removes, an environment variable for one scope and restores the earlier
// value, or its absence, on destruction. name_ keeps the caller's pointer, so the name must
// outlive the object, as string literals do.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Copying is deleted so the earlier value is restored exactly once.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// An abandon check that says yes once the given time has passed.
StopCheck AbandonAfter(std::chrono::milliseconds delay) {
    // The deadline is fixed when the check is created, not when it is first called.
    const auto deadline = std::chrono::steady_clock::now() + delay;
    return [deadline] { return std::chrono::steady_clock::now() >= deadline; };
}

// All tests share one StandInSite, reset in SetUp, and each writes to its own file in the site's
// folder named after the test. TearDown fails the test if the site recorded any violation, unless
// the test turned that off.
class HttpToFileTest : public testing::Test {
protected:
    void SetUp() override {
        site_ = &StandInSite::Shared(); // also makes it the site of CurrentSite()
        site_->Reset();
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterised test names contain '/', which would otherwise turn the file name into a
        // subfolder path.
        std::replace(name.begin(), name.end(), '/', '-');
        file_ = site_->Folder() / ("page-" + name);
        // Removed first so a file left by an earlier run cannot pass for this test's output.
        std::filesystem::remove(file_);
    }
    void TearDown() override {
        std::filesystem::remove(file_);
        if (site_ != nullptr && expectNoViolations_) {
            EXPECT_EQ(site_->Violations(), std::vector<std::string>{});
        }
    }

    std::string Url(const std::string& pathAndQuery) const { return site_->BaseUrl() + pathAndQuery; }

    // The top page's form token, as the engine cuts it from the page.
    std::string TokenFromTopPage(const std::string& cookieText = "") {
        // Fetches the top page into file_ and cuts out the value attribute that follows the
        // appForm form tag. This is EXPECT rather than ASSERT because gtest's ASSERT cannot be
        // used in a function that returns a value.
        EXPECT_EQ(HttpResult::Complete, HttpGetToFile(site_->BaseUrl(), file_, cookieText));
        const std::string page = ReadBytes(file_);
        const std::size_t value = page.find("value=\"", page.find("<form id=\"appForm\""));
        // The 7 skips the text value=" itself, so the token runs from just after the opening quote
        // to the next quote.
        return page.substr(value + 7, page.find('"', value + 7) - value - 7);
    }

    // The search form as the engine builds it; name is UTF-8.
    std::string SearchBody(const std::string& token, const std::string& name) const {
        // SearchFormBody takes the name in CP932, so the UTF-8 name is converted first; the
        // prefecture, city and status fields are appended here.
        return SearchFormBody(token, cp932::FromUtf8(name)) + "&prefectureLst=27&cityLst=127" +
               "&houzinNoShTyoumeSts=0";
    }

    StandInSite* site_ = nullptr;
    std::filesystem::path file_;
    // Cleared by a test that causes a violation on purpose.
    bool expectNoViolations_ = true;
};

// The GET sends the User-Agent but neither Referer nor Upgrade-Insecure-Requests, which only the
// POST sends.
TEST_F(HttpToFileTest, GetSendsTheBrowserIdentityAndStoresThePage) {
    ASSERT_EQ(HttpResult::Complete, HttpGetToFile(site_->BaseUrl(), file_, ""));

    // The form's token field shows the top page itself reached the file.
    EXPECT_NE(ReadBytes(file_).find("CNSFWTokenProcessor.request.token\" value=\""), std::string::npos);
    const std::string raw = site_->LastRequest("/");
    EXPECT_EQ(raw.substr(0, raw.find("\r\n")), "GET / HTTP/1.1");
    EXPECT_EQ(HeaderLines(raw, {"User-Agent", "Referer", "Upgrade-Insecure-Requests"}),
              std::vector<std::string>{std::string("User-Agent: ") + kUserAgent});
}

// The POST must go over HTTP/1.0 with a fixed header block, a Referer naming the top page, and the
// session cookie the top page set.
TEST_F(HttpToFileTest, PostSendsTheHeaderBlockOverHttp10WithTheSessionOfTheTopPage) {
    const std::string token = TokenFromTopPage();
    ASSERT_FALSE(token.empty());

    ASSERT_EQ(HttpResult::Complete,
              HttpPostToFile(SearchBody(token, "株式会社さくら物産"), file_, "/kensaku-kekka.html", ""));

    const std::string raw = site_->LastRequest("/kensaku-kekka.html");
    EXPECT_EQ(raw.substr(0, raw.find("\r\n")), "POST /kensaku-kekka.html HTTP/1.0");
    std::string block;
    // Expect is listed only to prove it is absent; the other headers must each appear once, in
    // this order.
    for (const auto& line : HeaderLines(raw,
                                        {"Accept",
                                         "Accept-Language",
                                         "Accept-Encoding",
                                         "Content-Type",
                                         "Upgrade-Insecure-Requests",
                                         "Connection",
                                         "Expect"}))
        block += (block.empty() ? "" : "\r\n") + line;
    EXPECT_EQ(block,
              "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8\r\n"
              "Accept-Language: ja,en-US;q=0.7,en;q=0.3\r\n"
              "Accept-Encoding: none\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n"
              "Upgrade-Insecure-Requests: 1\r\n"
              "Connection: keep-alive");
    // Length of the joined block with its CRLFs, so a change of even one byte shows.
    EXPECT_EQ(block.size(), 250u);
    EXPECT_EQ(
        HeaderLines(raw, {"Referer", "User-Agent"}),
        (std::vector<std::string>{"User-Agent: " + std::string(kUserAgent), "Referer: " + site_->BaseUrl()}));
    EXPECT_NE(raw.find("JSESSIONID="), std::string::npos) << "the top page's cookie must reach the post";
    // The result list of the stand-in: the Osaka one of the two corporations of that name.
    const std::string page = ReadBytes(file_);
    EXPECT_NE(page.find("大阪府大阪市北区梅田"), std::string::npos);
    EXPECT_EQ(page.find("京都府"), std::string::npos);
}

// A non-empty cookie text is sent as the value of one cookie named MyCookie, as is, even when it
// holds several pairs. It is remembered for later requests until another non-empty text replaces
// it.
TEST_F(HttpToFileTest, TheCookieTextGoesAsOneMyCookieAndALaterTextReplacesIt) {
    ASSERT_EQ(HttpResult::Complete, HttpGetToFile(Url("__test/empty"), file_, "first=1"));
    EXPECT_NE(site_->LastRequest("/__test/empty").find("MyCookie=first=1"), std::string::npos);

    // A browser's cookie text holds several pairs; the site must see all of it under MyCookie.
    site_->ExpectCookie("qrlSession=ab12; theme=dark");
    // From here the site records a violation for any request whose MyCookie text differs from this
    // one.
    ASSERT_EQ(HttpResult::Complete, HttpGetToFile(Url("__test/empty"), file_, "qrlSession=ab12; theme=dark"));
    const std::string token = TokenFromTopPage("qrlSession=ab12; theme=dark");
    ASSERT_EQ(HttpResult::Complete,
              HttpPostToFile(SearchBody(token, "株式会社さくら物産"),
                             file_,
                             "/kensaku-kekka.html",
                             "qrlSession=ab12; theme=dark"));
    // An empty text stores nothing: the value stored before still goes with the request.
    ASSERT_EQ(HttpResult::Complete, HttpGetToFile(Url("__test/empty"), file_, ""));
    const std::string raw = site_->LastRequest("/__test/empty");
    // The earlier text was replaced, not added to: first=1 is gone and MyCookie appears only once.
    EXPECT_EQ(raw.find("first=1"), std::string::npos);
    EXPECT_EQ(raw.find("MyCookie="), raw.rfind("MyCookie=")) << "one MyCookie only";
    EXPECT_EQ(site_->Violations(), std::vector<std::string>{});

    // The stand-in itself notices a different text.
    ASSERT_EQ(HttpResult::Complete, HttpGetToFile(Url("__test/empty"), file_, "other=2"));
    // The one violation caused by the "other=2" request is still counted after this call, so
    // TearDown is told not to check.
    site_->ExpectCookie("");
    EXPECT_EQ(site_->Violations().size(), 1u);
    expectNoViolations_ = false;
}

// Cookies set by the site through Set-Cookie are kept across calls, apart from the MyCookie text.
TEST_F(HttpToFileTest, CookiesTheSiteSetsGoWithLaterRequests) {
    ASSERT_EQ(HttpResult::Complete, HttpGetToFile(Url("__test/set-cookie?name=probe&value=xyz"), file_, ""));
    ASSERT_EQ(HttpResult::Complete, HttpGetToFile(Url("__test/empty"), file_, ""));
    EXPECT_NE(site_->LastRequest("/__test/empty").find("probe=xyz"), std::string::npos);
}

// A 404 or 500 answer still counts as Complete and replaces the file with the error page.
TEST_F(HttpToFileTest, ErrorPagesAreWrittenLikeAnyOtherPage) {
    for (const int status : {404, 500}) {
        WriteBytes(file_, kPreviousContent);
        ASSERT_EQ(HttpResult::Complete,
                  HttpGetToFile(Url("__test/status?code=" + std::to_string(status)), file_, ""))
            << status;
        EXPECT_NE(ReadBytes(file_).find("<h1>Status " + std::to_string(status) + "</h1>"), std::string::npos);
    }
    // An unknown corporate number: the stand-in's page without the labels.
    ASSERT_EQ(HttpResult::Complete,
              HttpGetToFile(Url("henkorireki-johoto.html?selHouzinNo=0000000000000"), file_, ""));
    EXPECT_NE(ReadBytes(file_).find("該当する法人番号はありません"), std::string::npos);
}

// An empty body still replaces the file, leaving it at zero bytes rather than keeping the old
// content.
TEST_F(HttpToFileTest, AnEmptyBodyLeavesAnEmptyFile) {
    WriteBytes(file_, kPreviousContent);
    ASSERT_EQ(HttpResult::Complete, HttpGetToFile(Url("__test/empty"), file_, ""));
    ASSERT_TRUE(std::filesystem::exists(file_));
    EXPECT_EQ(std::filesystem::file_size(file_), 0u);
}

// The redirect target is percent-encoded in the query; only the target's body, "abcde", is
// written, not the redirect answer.
TEST_F(HttpToFileTest, RedirectsAreFollowedAndOnlyTheTargetIsWritten) {
    ASSERT_EQ(HttpResult::Complete,
              HttpGetToFile(Url("__test/redirect?to=%2F__test%2Fbytes%3Fsize%3D5"), file_, ""));
    EXPECT_EQ(ReadBytes(file_), "abcde");
}

// The body is kept in windows of 1000 bytes at body offsets 0, 1000, ...; a zero byte drops the rest
// of its window. The stand-in's body byte i is 'a' + i % 26, with zeros at the given offsets, sent in
// pieces of the given size (0: at once).
struct BodyCase {
    const char* name;
    int size;
    // Comma-separated body offsets that hold a zero byte; empty for none.
    const char* zeros;
    int piece;
    std::vector<std::pair<int, int>> kept; // [begin, end) ranges of the body that reach the file
};

void PrintTo(const BodyCase& c, std::ostream* out) {
    *out << c.name;
}

class BodyWindowTest : public HttpToFileTest, public testing::WithParamInterface<BodyCase> {};

// Rebuilds the expected bytes from the kept ranges with the same 'a' + i % 26 rule the site uses.
TEST_P(BodyWindowTest, KeepsWhatPrecedesAZeroInEachWindow) {
    const BodyCase& c = GetParam();
    ASSERT_EQ(HttpResult::Complete,
              HttpGetToFile(Url("__test/bytes?size=" + std::to_string(c.size) + "&zeros=" + c.zeros +
                                "&piece=" + std::to_string(c.piece)),
                            file_,
                            ""));
    std::string expected;
    for (const auto& [begin, end] : c.kept) {
        for (int i = begin; i < end; ++i)
            expected += static_cast<char>('a' + i % 26);
    }
    const std::string got = ReadBytes(file_);
    EXPECT_EQ(got.size(), expected.size());
    // EXPECT_TRUE reports a mismatch without printing both strings, which can run to thousands of
    // bytes.
    EXPECT_TRUE(got == expected);
}

// ZerosInSeveralWindows traced: the windows are [0,1000), [1000,2000), [2000,3000) and
// [3000,3500). The zero at 10 keeps 0 to 10, the zero at 1999 keeps 1000 to 1999, the zero at 2000
// opens the third window and drops all of it, and the zero at 3499 keeps 3000 to 3499. In
// ZeroFirstAndTwoInOneWindow the first window is dropped whole and only the zero at 1500 matters
// in the second. Pieces of 333 or 1500 bytes cross window edges without changing what is kept.
INSTANTIATE_TEST_SUITE_P(
    Bodies, BodyWindowTest,
    testing::Values(
        BodyCase{"ExactMultipleAtOnce", 3000, "", 0, {{0, 3000}}},
        BodyCase{"ExactMultipleInSmallPieces", 2000, "", 7, {{0, 2000}}},
        BodyCase{
            "ZerosInSeveralWindows", 3500, "10,1999,2000,3499", 0, {{0, 10}, {1000, 1999}, {3000, 3499}}},
        BodyCase{"ZerosWithPiecesAcrossWindows",
                 3500,
                 "10,1999,2000,3499",
                 333,
                 {{0, 10}, {1000, 1999}, {3000, 3499}}},
        BodyCase{"ZeroFirstAndTwoInOneWindow", 2500, "0,1500,1600", 1500, {{1000, 1500}, {2000, 2500}}}),
    [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

// A refused connection and an untrusted certificate both give NoResponse and leave the file as it
// was; a missing file is not created.
TEST_F(HttpToFileTest, NoAnswerLeavesTheFileUntouched) {
    WriteBytes(file_, kPreviousContent);
    const std::string closed = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    EXPECT_EQ(HttpResult::NoResponse, HttpGetToFile(closed, file_, ""));
    EXPECT_EQ(ReadBytes(file_), kPreviousContent);

    // A site whose certificate comes from a CA we do not trust is treated like no site at all.
    StandInSite stranger;
    EXPECT_EQ(HttpResult::NoResponse, HttpGetToFile(stranger.BaseUrl(), file_, ""));
    EXPECT_EQ(ReadBytes(file_), kPreviousContent);

    // Nor is a missing file created.
    std::filesystem::remove(file_);
    EXPECT_EQ(HttpResult::NoResponse, HttpGetToFile(closed, file_, ""));
    EXPECT_FALSE(std::filesystem::exists(file_));
}

// With a dead proxy in both spellings and nothing exempt, TokenFromTopPage's GET still completes,
// so the GET connects directly. The POST goes through the proxy and fails with NoResponse, leaving
// the file alone.
TEST_F(HttpToFileTest, TheGetIgnoresTheProxyOfTheEnvironmentAndThePostUsesIt) {
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(ClosedPort());
    ScopedEnv proxy("https_proxy", deadProxy.c_str());
    ScopedEnv upperProxy("HTTPS_PROXY", deadProxy.c_str());
    ScopedEnv noProxy("no_proxy", nullptr);
    ScopedEnv upperNoProxy("NO_PROXY", nullptr);

    const std::string token = TokenFromTopPage();
    ASSERT_FALSE(token.empty());
    WriteBytes(file_, kPreviousContent);
    EXPECT_EQ(HttpResult::NoResponse,
              HttpPostToFile(SearchBody(token, "株式会社さくら物産"), file_, "/kensaku-kekka.html", ""));
    EXPECT_EQ(ReadBytes(file_), kPreviousContent);
}

// A stalled request is abandoned once the check says stop, 300 ms in. The result is NoResponse
// when nothing arrived and Incomplete when part of the body did; either way the old file stays and
// no .part file is left.
TEST_F(HttpToFileTest, AStopRequestAbandonsAStalledRequest) {
    struct StallCase {
        const char* name;
        std::string path;
        HttpResult result;
    };
    const StallCase cases[] = {
        {"NothingComesBack", "__test/stall", HttpResult::NoResponse},
        {"BodyStopsPartWay", "__test/stall?after=10", HttpResult::Incomplete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(file_, kPreviousContent);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(HttpGetToFile(Url(c.path), file_, "", AbandonAfter(std::chrono::milliseconds(300))),
                  c.result)
            << c.path;
        // The bound is far above 300 ms, so a slow machine passes while an ignored stop check
        // would not.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.path;
        EXPECT_EQ(ReadBytes(file_), kPreviousContent) << c.path;
        EXPECT_FALSE(std::filesystem::exists(file_.string() + ".part")) << c.path;
    }
}

// How a request ended, and that only a complete response replaces the file.
struct EndCase {
    const char* name;
    std::string plannedPath; // the stand-in answers the next request of this path by plannedStep
    std::string plannedStep;
    // Requested under the base URL; empty means the top page "/".
    std::string pathAndQuery;
    HttpResult result;
    int requests;     // requests the stand-in received
    std::string file; // the file afterwards; kPreviousContent when left as it was
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class RequestEndTest : public HttpToFileTest, public testing::WithParamInterface<EndCase> {};

TEST_P(RequestEndTest, OnlyACompleteResponseReplacesTheFile) {
    const EndCase& c = GetParam();
    // Plan makes the site answer the next request of that path with the given step, here dropping
    // the connection or cutting the body.
    if (!c.plannedPath.empty())
        site_->Plan(c.plannedPath, {c.plannedStep});
    WriteBytes(file_, kPreviousContent);
    EXPECT_EQ(HttpGetToFile(Url(c.pathAndQuery), file_, ""), c.result);
    EXPECT_EQ(ReadBytes(file_), c.file);
    EXPECT_FALSE(std::filesystem::exists(file_.string() + ".part"));
    // Each request in the site's log carries one "method" key, so counting those gives the number
    // of requests received.
    const std::string log = site_->Requests();
    int requests = 0;
    for (auto at = log.find("\"method\""); at != std::string::npos; at = log.find("\"method\"", at + 1))
        ++requests;
    EXPECT_EQ(requests, c.requests);
}

// hops=5 means five redirects plus the final answer: 6 requests and Complete. With hops=6 the
// client follows only five, so it has sent 6 requests when it gives up with Incomplete. A URL with
// a space is refused before anything is sent: NotSent and 0 requests.
INSTANTIATE_TEST_SUITE_P(
    Ends, RequestEndTest,
    testing::Values(
        EndCase{"Complete", "", "", "__test/bytes?size=3", HttpResult::Complete, 1, "abc"},
        EndCase{"ConnectionEndsWithoutAnswer", "/", "drop", "", HttpResult::NoResponse, 1, kPreviousContent},
        EndCase{"BodyCutOff", "/", "cut", "", HttpResult::Incomplete, 1, kPreviousContent},
        EndCase{"FiveRedirectsAreFollowed",
                "",
                "",
                "__test/redirect?hops=5",
                HttpResult::Complete,
                6,
                "<html><body>arrived</body></html>\n"},
        EndCase{
            "TheSixthIsNot", "", "", "__test/redirect?hops=6", HttpResult::Incomplete, 6, kPreviousContent},
        EndCase{"UrlRefusedByTheClient",
                "",
                "",
                "henkorireki-johoto.html?selHouzinNo=1 2",
                HttpResult::NotSent,
                0,
                kPreviousContent}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(HttpToFileTest, ATricklingAnswerEndsAtTheTimeLimit) {
    // Two bytes a second never count as a stalled transfer; only the overall limit ends it.
    WriteBytes(file_, kPreviousContent);
    const auto start = std::chrono::steady_clock::now();
    // The fifth argument is an overall limit of 2 s; 60 bytes at two a second would take about 30
    // s, so the limit ends it with Incomplete.
    EXPECT_EQ(HttpGetToFile(Url("__test/trickle?size=60&every=500"), file_, "", {}, std::chrono::seconds(2)),
              HttpResult::Incomplete);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(ReadBytes(file_), kPreviousContent);
}

// Failing to store the body throws ResponseFileError naming the file instead of returning a
// result, and leaves no .part file; this is tried once with a missing folder and once with a write
// past the file size limit.
TEST_F(HttpToFileTest, ABodyThatCannotBeStoredIsAnError) {
    const auto expectError = [](const std::filesystem::path& file, const std::string& url) {
        try {
            HttpGetToFile(url, file, "");
            ADD_FAILURE() << "no error for " << file;
        } catch (const ResponseFileError& error) {
            EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
        }
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
    };
    expectError(site_->Folder() / "no-such-folder" / "page", Url("__test/bytes?size=10"));

    // A full disk, as the kernel reports it to a process over its file size limit.
    WriteBytes(file_, kPreviousContent);
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which would end the process; with the signal
    // ignored, the write fails with EFBIG instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previousLimit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    rlimit small = previousLimit;
    // 1500 bytes lets writing start but not finish the 5000-byte body.
    small.rlim_cur = 1500;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    expectError(file_, Url("__test/bytes?size=5000"));
    ::setrlimit(RLIMIT_FSIZE, &previousLimit);
    std::signal(SIGXFSZ, previousHandler);
    // The failed write did not replace the earlier file.
    EXPECT_EQ(ReadBytes(file_), kPreviousContent);
}

// The kernel completes TCP handshakes for a listening socket up to its backlog even though accept
// is never called. The client therefore connects and then waits in the TLS handshake until the
// stop check ends it.
TEST_F(HttpToFileTest, AStopRequestAbandonsAStalledConnection) {
    // A listener that never accepts: the TCP connection is made, the TLS handshake never answered.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // address.sin_port is still 0, so the kernel picks a free port, which getsockname then reads
    // back.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string url = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    WriteBytes(file_, kPreviousContent);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpResult::NoResponse,
              HttpGetToFile(url, file_, "", AbandonAfter(std::chrono::milliseconds(300))));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(ReadBytes(file_), kPreviousContent);
    ::close(fd);
}

} // namespace
} // namespace quorrel
