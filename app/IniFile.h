#pragma once

// Single keys of an INI file, read and written the way profile files are: section and key names
// compare without regard to case, and writing one key leaves every other line of the file as it
// was. (QSettings is not used: it rewrites the whole file in its own layout.)

#include "base/Failure.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorrel {

class IniFileError : public CausedError {
public:
    using CausedError::CausedError;
};

// The value of key in section, blanks around it removed; none when the file, section or key is
// missing or the file cannot be read.
std::optional<std::string> ReadIniString(const std::filesystem::path& file, std::string_view section,
                                         std::string_view key);

// A text read as an integer: "0x"/"0X" followed by hex digits (three characters at least), or a
// decimal number with an optional sign. Anything else, or a number out of range, gives fallback.
long ParseIniInteger(std::string_view text, long fallback);

long ReadIniInteger(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    long fallback);

// Sets key=value in section, creating the file and the section when missing. The file is replaced
// as a whole only once the new content is written, so a failed write leaves the old file intact.
// Throws IniFileError.
void WriteIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view value);

} // namespace quorrel
