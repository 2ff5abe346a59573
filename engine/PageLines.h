#pragma once

// Reading a fetched page of the site: the scratch file as lines, and the clean-up of one line.

#include "base/StopCheck.h"
#include "engine/LookupContext.h"
#include "web/Unicommon.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

// The lines of the file (split at CR LF, CR or LF, bytes as stored: UTF-8); none when the file does
// not exist or cannot be read.
std::vector<std::string> LoadPageLines(const std::filesystem::path& file);

// Trims the line, decodes it from UTF-8 into cp932, removes its tags, trims again.
std::string CleanLine(std::string_view line);
// As CleanLine; lost is set when a character of the text (not of a tag) has no cp932 form and left
// alone otherwise.
std::string CleanLine(std::string_view line, bool& lost);

// The trimmed line begins with start (compared exactly, ASCII).
bool TrimmedStartsWith(std::string_view line, std::string_view start);

// Letters and digits and the bytes of kept stay; with spaceAs, a space becomes that character; every
// other byte becomes "%XX" (upper-case hex).
std::string EscapeBytes(std::string_view bytes, std::string_view kept, char spaceAs = '\0');

// The change-history page of a corporate number: the site's base URL ("https://host/") +
// "henkorireki-johoto.html?selHouzinNo=" + the number in UTF-8, percent-encoded, so that whatever a
// list cell holds reaches the site as that one value. Without a base URL, the current site's.
std::string DetailPageUrl(std::string_view baseUrl, std::string_view corpNo);
std::string DetailPageUrl(std::string_view corpNo);

// What the row's requests came to, from the result of its last request; respondedBefore: an earlier
// request of the row got a response.
SiteAnswer AnswerOf(HttpResult last, bool respondedBefore);

} // namespace quorrel
