#include "web/SiteAddress.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace quorrel {
namespace {

struct GoodAddress {
    const char* name;
    const char* url;
    const char* host;
    int port;
};

TEST(SiteAddressTest, AcceptsHttpsHostAndOptionalPort) {
    const GoodAddress cases[] = {
        {"SiteWithoutPort", "https://www.houjin-bangou.nta.go.jp/", "www.houjin-bangou.nta.go.jp", 443},
        {"LoopbackWithPort", "https://127.0.0.1:8443/", "127.0.0.1", 8443},
        {"LowestPort", "https://localhost:1/", "localhost", 1},
        {"HighestPortAndMixedCase", "https://Example.COM:65535/", "Example.COM", 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SiteAddress site = ParseSiteAddress(c.url, "/tmp/ca.pem");
        EXPECT_EQ(site.baseUrl, c.url);
        EXPECT_EQ(site.host, c.host) << c.url;
        EXPECT_EQ(site.port, c.port) << c.url;
        EXPECT_EQ(site.caBundle, "/tmp/ca.pem");
    }
}

TEST(SiteAddressTest, RejectsEverythingElse) {
    const char* const cases[] = {
        "",
        "http://www.example.jp/",        // no TLS
        "HTTPS://www.example.jp/",       // the scheme as written by the site's own links only
        "https://www.example.jp",        // no closing "/"
        "https://www.example.jp/path/",  // a path
        "https://www.example.jp/?q=1",   // a query
        "https:///",                     // no host
        "https://:8443/",                // no host
        "https://user@www.example.jp/",  // user information
        "https://www.example.jp:/",      // empty port
        "https://www.example.jp:0/",     // port out of range
        "https://www.example.jp:65536/", // port out of range
        "https://www.example.jp:+443/",  // not a plain number
        "https://www.example.jp:443x/",  // not a plain number
        "https://www.exa mple.jp/",      // a blank
        "https://.example.jp/",          // host begins with a point
        "https://[::1]:8443/",           // not a host name
        " https://www.example.jp/",      // leading blank
    };
    for (const char* url : cases)
        EXPECT_THROW(ParseSiteAddress(url, ""), std::invalid_argument) << '"' << url << '"';
}

} // namespace
} // namespace quorrel
