#pragma once

// The list file: lines of comma-separated fields in cp932. A file that starts with a UTF-8
// byte-order mark, or that is valid UTF-8 and holds non-ASCII bytes, is converted to cp932 first.

#include <cstddef>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

class ListFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Splits text into lines at CR LF, CR or LF. A NUL byte ends the text; a final line break adds no
// empty line.
std::vector<std::string> SplitListLines(std::string_view text);

// Reads the first maxLines lines of a list file without reading further than they need.
// Throws ListFileError when the file cannot be opened or read.
std::vector<std::string> ReadListLines(const std::filesystem::path& file,
                                       std::size_t maxLines = std::numeric_limits<std::size_t>::max());

// Splits one line into its fields (quoted fields, doubled quotes, a final comma adds an empty field,
// an empty line has none).
std::vector<std::string> SplitListFields(std::string_view line);

} // namespace quorrel
