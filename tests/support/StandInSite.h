#pragma once

// Starts the HTTPS stand-in of the site (tests/site/standin_site.py) on 127.0.0.1 with a throw-away
// CA made for it, and stops it again. Usable from GoogleTest and from Qt Test; knows no Qt.
//
//   quorrel::test::StandInSite site;                 // own instance: BaseUrl(), CaBundle()
//   auto& shared = quorrel::test::StandInSite::Shared(); // one per process, and exported through
//                                                        // QUORREL_SITE_URL / QUORREL_CA_BUNDLE
//
// CurrentSite() reads the environment once, so code under test that uses it must call Shared()
// before its first request.

#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quorrel::test {

class StandInSite {
public:
    struct Options {
        std::string expectCookie; // when set, every site request's MyCookie must equal it; "@browser":
                                  // it must be one that a detail page's script set (IssuedCookies())
    };

    StandInSite();
    explicit StandInSite(const Options& options);
    ~StandInSite(); // SIGTERM, wait, remove the temporary folder
    StandInSite(const StandInSite&) = delete;
    StandInSite& operator=(const StandInSite&) = delete;

    // The process-wide instance, started on first use; sets QUORREL_SITE_URL and QUORREL_CA_BUNDLE.
    // Throws std::logic_error when CurrentSite() was read before and names another site.
    static StandInSite& Shared();

    const std::string& BaseUrl() const { return baseUrl_; } // "https://127.0.0.1:PORT/"
    int Port() const { return port_; }
    std::filesystem::path CaBundle() const;                         // ca.pem of the throw-away CA
    std::filesystem::path Folder() const { return folder_.Path(); } // temporary, removed at the end

    // What the stand-in found wrong in the requests it received, one text per fault.
    std::vector<std::string> Violations() const;
    // The log of received requests as a JSON array (method, path, version, headers, body, myCookie).
    std::string Requests() const;
    // The last request whose path begins with pathPrefix, as received: request line, header lines
    // ("Name: value"), each ending in CR LF, an empty line, then the body. Empty when none.
    std::string LastRequest(const std::string& pathPrefix) const;
    // The cookie texts ("qrlSession=...") that detail pages set through their script, oldest first.
    std::vector<std::string> IssuedCookies() const;
    // Forgets the request log and the violations.
    void Reset() const;
    // The next requests of path (a page's path without query, e.g. "/henkorireki-johoto.html") are
    // answered by steps in turn: "ok" as usual, "drop" (the connection ends without an answer), "cut"
    // (the headers and the page without its last 64 bytes, then the connection ends). Reset() forgets the
    // plans.
    void Plan(const std::string& path, const std::vector<std::string>& steps) const;
    // Changes the expected MyCookie text (empty: no check; "@browser": one of IssuedCookies()).
    void ExpectCookie(const std::string& text) const;

    // GET of a path of the stand-in (e.g. "__test/violations"), verified against the CA; throws
    // std::runtime_error when it does not answer 200.
    std::string Fetch(const std::string& pathAndQuery) const;

private:
    void Start(const Options& options);
    void Stop() noexcept;

    TemporaryFolder folder_; // the CA, the server's key and certificate, the request log
    std::string baseUrl_;
    int port_ = 0;
    int pid_ = -1;
};

// A port on 127.0.0.1 on which nothing listens: a site that never answers.
int ClosedPort();

} // namespace quorrel::test
