#include "web/SiteAddress.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace quorrel {
namespace {

constexpr std::string_view kDefaultSiteUrl = "https://www.houjin-bangou.nta.go.jp/";
constexpr std::string_view kScheme = "https://";

bool IsHostCharacter(char c) {
    // Only ASCII letters, digits, "-" and "."; an underscore, "[" or "@" fails.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

[[noreturn]] void Reject(const std::string& baseUrl, const std::string& why) {
    throw std::invalid_argument("The site address \"" + baseUrl + "\" is not usable: " + why +
                                ". Expected \"https://host/\" or \"https://host:port/\".");
}

std::string FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

SiteAddress SiteFromEnvironment() {
    std::string url = FromEnvironment("QUORREL_SITE_URL");
    if (url.empty())
        url = kDefaultSiteUrl;
    const std::string caBundle = FromEnvironment("QUORREL_CA_BUNDLE");
    if (!caBundle.empty() && !std::filesystem::is_regular_file(caBundle))
        throw std::invalid_argument("QUORREL_CA_BUNDLE names \"" + caBundle +
                                    "\", which is not a readable file of CA certificates.");
    return ParseSiteAddress(url, caBundle);
}

} // namespace

SiteAddress ParseSiteAddress(const std::string& baseUrl, const std::string& caBundle) {
    const std::string_view url = baseUrl;
    if (url.substr(0, kScheme.size()) != kScheme)
        Reject(baseUrl, "it must begin with \"https://\"");
    if (url.back() != '/')
        Reject(baseUrl, "it must end with \"/\"");
    const std::string_view authority = url.substr(kScheme.size(), url.size() - kScheme.size() - 1);
    if (authority.find('/') != std::string_view::npos)
        Reject(baseUrl, "it must not name a path");

    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (host.empty())
        Reject(baseUrl, "the host name is missing");
    for (const char c : host) {
        if (!IsHostCharacter(c))
            Reject(baseUrl, "the host name may hold only letters, digits, \"-\" and \".\"");
    }
    if (host.front() == '.' || host.front() == '-' || host.back() == '.' || host.back() == '-')
        Reject(baseUrl, "the host name must begin and end with a letter or digit");

    SiteAddress site;
    site.baseUrl = baseUrl;
    site.host = std::string(host);
    site.caBundle = caBundle;
    if (colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        // Capping the port at five digits keeps value at most 99999, so the sum cannot overflow an
        // int.
        if (port.empty() || port.size() > 5)
            Reject(baseUrl, "the port must be a number from 1 to 65535");
        int value = 0;
        for (const char c : port) {
            if (c < '0' || c > '9')
                Reject(baseUrl, "the port must be a number from 1 to 65535");
            value = value * 10 + (c - '0');
        }
        // "0" and "65536" are rejected here, while "0443" passes as 443. With no colon, port keeps
        // its default of 443.
        if (value < 1 || value > 65535)
            Reject(baseUrl, "the port must be a number from 1 to 65535");
        site.port = value;
    }
    return site;
}

const SiteAddress& CurrentSite() {
    // Read once; an unusable setting throws here again on every call, so both faces can show it.
    static const SiteAddress site = SiteFromEnvironment();
    return site;
}

} // namespace quorrel
