#pragma once

// Reading a fetched page of the site: the scratch file as lines, and the clean-up of one line.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

// Asked between the lines of a page; true ends the scan.
using StopCheck = std::function<bool()>;

// The lines of the file (split at CR LF, CR or LF, bytes as stored: UTF-8); none when the file does
// not exist or cannot be read.
std::vector<std::string> LoadPageLines(const std::filesystem::path& file);

// Trims the line, decodes it from UTF-8 into cp932, removes its tags, trims again.
std::string CleanLine(std::string_view line);

// The trimmed line begins with start (compared exactly, ASCII).
bool TrimmedStartsWith(std::string_view line, std::string_view start);

// The change-history page of a corporate number: the site's base URL +
// "henkorireki-johoto.html?selHouzinNo=" + number.
std::string DetailPageUrl(std::string_view corpNo);

} // namespace quorrel
