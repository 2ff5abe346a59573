#pragma once

// Where the Corporate Number Publication Site is reached. Taken once from the environment:
// QUORREL_SITE_URL ("https://host[:port]/", default the real site) and QUORREL_CA_BUNDLE (a PEM file
// of CA certificates that the site's certificate must chain to instead of the system store).

#include <string>

namespace quorrel {

struct SiteAddress {
    std::string baseUrl; // "https://" + host (+ ":" + port) + "/"
    std::string host;    // host name only
    int port = 443;
    std::string caBundle; // empty: the system's store
};

const SiteAddress& CurrentSite();

// Parses a base URL of the form above; throws std::invalid_argument for anything else.
SiteAddress ParseSiteAddress(const std::string& baseUrl, const std::string& caBundle);

} // namespace quorrel
