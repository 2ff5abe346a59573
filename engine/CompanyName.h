#pragma once

#include <string>
#include <string_view>

namespace quorrel {

// Writes bracketed legal forms out in full ("（株）" -> "株式会社", ...) and removes spaces of either
// width, so a list name reads like the names of the site's result list.
std::string NormaliseCompanyName(std::string_view name);

// The name without its spaces of either width. The register writes many names with spaces
// (株式会社Ｎｅｘｔ　Ｉｎｎｏｖａｔｉｏｎ), which a normalised list name never holds.
std::string WithoutSpaces(std::string_view name);

} // namespace quorrel
