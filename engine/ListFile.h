#pragma once

// The list file: lines of comma-separated fields in cp932. A file whose first bytes are UTF-8 (or
// that starts with the byte-order mark) is converted to cp932 first.

#include "base/Failure.h"

#include <cstddef>
#include <filesystem>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

class ListFileError : public CausedError {
public:
    using CausedError::CausedError;
};

// Splits text into lines at CR LF, CR or LF. A NUL byte ends the text; a final line break adds no
// empty line.
std::vector<std::string> SplitListLines(std::string_view text);

// Stands for a character that a UTF-8 list lost on its way to cp932 (a character that cp932 cannot
// hold, or bytes that are not UTF-8) in ListText::lossyLines. Unlike the "?" of ListText::lines, it
// is none of the list's own characters: row preparation, which removes the list's "?", keeps it,
// and a value is written with a "?" in its place. A lead byte with a byte that cannot follow it, which
// no conversion yields; it neither separates fields nor is trimmed.
inline constexpr std::string_view kLostCharacter = "\x81\x7F";

// A list file as read: its lines in cp932, and what was noticed on the way.
struct ListText {
    std::vector<std::string> lines;
    // The lines of a UTF-8 list in which a character without a cp932 form, or bytes that are not
    // UTF-8, became "?", by index: the line again with kLostCharacter where lines has that "?".
    std::map<std::size_t, std::string> lossyLines;
    // The line (counted from 1) in which a NUL byte ended the text; nothing after it is read. 0 when
    // the lines read hold none.
    std::size_t nulLine = 0;
};

// The first bytes of a list, on which its encoding is decided: UTF-8 when they begin with the
// byte-order mark, or hold a byte above 127 and are UTF-8 (a character cut at their end allowed);
// cp932 otherwise. A preview and a full read decide on the same bytes, so they always agree.
inline constexpr std::size_t kEncodingSampleBytes = 64 * 1024;

// Reads the first maxLines lines of a list file without reading further than they need (and than
// the encoding sample). Throws ListFileError when the file cannot be opened or read, or is not a
// regular file: a pipe or a device could not be read again by the run.
ListText ReadListFile(const std::filesystem::path& file,
                      std::size_t maxLines = std::numeric_limits<std::size_t>::max());

// Splits one line into its fields (quoted fields, doubled quotes, a final comma adds an empty field,
// an empty line has none).
std::vector<std::string> SplitListFields(std::string_view line);

} // namespace quorrel
