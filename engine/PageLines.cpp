#include "PageLines.h"

#include "Cp932Text.h"
#include "ListFile.h"
#include "SiteAddress.h"
#include "Unicommon.h"

#include <fstream>
#include <iterator>

namespace quorrel {

std::vector<std::string> LoadPageLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return SplitListLines(text);
}

std::string CleanLine(std::string_view line) {
    return cp932::Trim(StripTags(cp932::FromUtf8(cp932::Trim(line))));
}

bool TrimmedStartsWith(std::string_view line, std::string_view start) {
    std::size_t first = 0;
    while (first < line.size() && static_cast<unsigned char>(line[first]) <= 32)
        ++first;
    return line.substr(first).starts_with(start);
}

std::string DetailPageUrl(std::string_view corpNo) {
    return CurrentSite().baseUrl + "henkorireki-johoto.html?selHouzinNo=" + std::string(corpNo);
}

} // namespace quorrel
