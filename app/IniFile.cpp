/*
 * Reads and edits single keys of an INI file by treating it as a list of lines that keep their own
 * endings. A written file differs from the old one only in the key's line or the lines added.
 * Writing reads the whole file, edits the list, writes it to a sibling file with ".new" appended
 * and renames that over the original. Interrupted reads and writes are retried.
 */
#include "app/IniFile.h"

#include "base/PlainText.h"
#include "base/SystemFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace quorrel {

namespace {

// One line as found in the file; the ending is kept so a rewritten file keeps its CRLF or LF
// lines.
struct Line {
    std::string text;   // without its line break
    std::string ending; // "\r\n", "\n" or "" for a last line without one
};

std::string_view TrimBlanks(std::string_view text) {
    // The carriage return counts as a blank, so a stray one at the end of a line never reaches a
    // name or value.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The section name of a "[name]" line, or none.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = TrimBlanks(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    // Text after the closing bracket is ignored: "[ Main ] x" gives "Main".
    return TrimBlanks(line.substr(1, close - 1));
}

// True when line is "key = value" for this key; value receives the text after "=".
bool IsKeyLine(std::string_view line, std::string_view key, std::string_view* value = nullptr) {
    const auto equals = line.find('=');
    // The key is the trimmed text before the first "=", so "Dir = a=b" matches key "dir" with
    // value "a=b".
    if (equals == std::string_view::npos || !SameIgnoringAsciiCase(TrimBlanks(line.substr(0, equals)), key))
        return false;
    if (value)
        *value = TrimBlanks(line.substr(equals + 1));
    return true;
}

std::vector<Line> SplitLines(const std::string& content) {
    std::vector<Line> lines;
    std::size_t start = 0;
    // Empty content gives no lines, and a final line break adds no empty line: "a\r\nb" gives "a"
    // with "\r\n" and "b" with no ending.
    while (start < content.size()) {
        const auto feed = content.find('\n', start);
        if (feed == std::string::npos) {
            lines.push_back({content.substr(start), ""});
            break;
        }
        // feed > start guards the empty line: looking back from it would read the previous line's
        // break, or before the start of the content.
        const bool crlf = feed > start && content[feed - 1] == '\r';
        lines.push_back({content.substr(start, feed - start - (crlf ? 1 : 0)), crlf ? "\r\n" : "\n"});
        start = feed + 1;
    }
    return lines;
}

// The whole file, or none when it cannot be read (failure then says why). What is not a regular file
// is not read: a pipe would hold the read for good.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file,
                                         FailureDetail* failure = nullptr) {
    const RegularFile opened = OpenRegularFile(file, O_RDONLY);
    FailureDetail why = opened.failure;
    if (opened.fd.IsOpen()) {
        std::string content;
        char block[4096];
        for (;;) {
            // A read interrupted by a signal is repeated; any other failure ends with the system's
            // reason.
            const ssize_t got = ::read(opened.fd.Get(), block, sizeof block);
            if (got > 0) {
                content.append(block, static_cast<std::size_t>(got));
            } else if (got == 0) {
                return content;
            } else if (errno != EINTR) {
                why = SystemFailure(file, errno);
                break;
            }
        }
    }
    if (failure)
        *failure = why;
    return std::nullopt;
}

// Writes content to file, made anew; the failure when it cannot be. What is not a regular file is not
// written to: a pipe would hold the write for good.
std::optional<FailureDetail> WriteWholeFile(const std::filesystem::path& file, std::string_view content) {
    RegularFile opened = OpenRegularFile(file, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (!opened.fd.IsOpen())
        return opened.failure;
    while (!content.empty()) {
        const ssize_t put = ::write(opened.fd.Get(), content.data(), content.size());
        if (put >= 0)
            content.remove_prefix(static_cast<std::size_t>(put));
        else if (errno != EINTR)
            return SystemFailure(file, errno);
    }
    // A file system may report a failed write only when the file is closed.
    if (::close(opened.fd.Release()) != 0)
        return SystemFailure(file, errno);
    return std::nullopt;
}

} // namespace

std::optional<std::string> ReadIniString(const std::filesystem::path& file, std::string_view section,
                                         std::string_view key) {
    const auto content = ReadWholeFile(file);
    if (!content)
        return std::nullopt;
    // Each section header resets inSection, so a key is looked up in every section of that name,
    // not only the first.
    bool inSection = false;
    for (const auto& line : SplitLines(*content)) {
        if (const auto name = SectionName(line.text)) {
            inSection = SameIgnoringAsciiCase(*name, section);
            continue;
        }
        std::string_view value;
        if (inSection && IsKeyLine(line.text, key, &value))
            return std::string(value);
    }
    return std::nullopt;
}

long ParseIniInteger(std::string_view text, long fallback) {
    int base = 10;
    // The size check ensures a character follows the prefix; "0x" alone falls to decimal, where
    // strtol stops at "x" and fallback is returned.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
        // strtol would accept a sign once the prefix is removed, so "0x-1" is refused here.
        if (text.front() == '+' || text.front() == '-')
            return fallback;
    }
    if (text.empty() || text.front() == ' ' || text.front() == '\t')
        return fallback;
    const std::string digits(text);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(digits.c_str(), &end, base);
    // The whole text must be a number: "12a" stops at "a" and gives fallback, as does a value
    // beyond long's range.
    if (errno == ERANGE || end != digits.c_str() + digits.size())
        return fallback;
    return value;
}

long ReadIniInteger(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    long fallback) {
    const auto text = ReadIniString(file, section, key);
    return text ? ParseIniInteger(*text, fallback) : fallback;
}

void WriteIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view value) {
    std::vector<Line> lines;
    std::error_code error;
    // A missing file starts from no lines; one that exists but cannot be read aborts, so its
    // content is not replaced.
    if (std::filesystem::exists(file, error)) {
        FailureDetail failure;
        const auto content = ReadWholeFile(file, &failure);
        if (!content)
            throw IniFileError("The settings file " + file.string() + " cannot be read.", failure);
        lines = SplitLines(*content);
    }
    // New lines take the first line's ending, or "\n" for an empty file or a single line without a
    // break.
    const std::string ending = lines.empty() || lines.front().ending.empty() ? "\n" : lines.front().ending;
    const std::string keyLine = std::string(key) + "=" + std::string(value);

    // Find the section, the key inside it, and the last non-blank line of the section.
    std::optional<std::size_t> sectionLine, keyLineAt, lastFilled;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i].text)) {
            // The search ends at the header after the chosen section, so only the first section of
            // that name is edited.
            if (sectionLine)
                break;
            if (SameIgnoringAsciiCase(*name, section))
                sectionLine = lastFilled = i;
            continue;
        }
        if (!sectionLine)
            continue;
        if (IsKeyLine(lines[i].text, key)) {
            keyLineAt = i;
            break;
        }
        if (!TrimBlanks(lines[i].text).empty())
            lastFilled = i;
    }

    if (keyLineAt) {
        lines[*keyLineAt].text = keyLine;
    } else {
        // A last line without a break gets one first, so the new text does not run into it.
        if (!lines.empty() && lines.back().ending.empty())
            lines.back().ending = ending;
        if (sectionLine) {
            if (lines[*lastFilled].ending.empty())
                lines[*lastFilled].ending = ending;
            // Inserted after the section's last non-blank line, so blank lines before the next
            // section stay after the new key: "[a]\nx=1\n\n[b]" becomes "[a]\nx=1\ny=2\n\n[b]".
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*lastFilled + 1), Line{keyLine, ending});
        } else {
            // A missing section is added at the end of the file together with its key.
            std::string header = "[";
            header.append(section).append("]");
            lines.push_back({std::move(header), ending});
            lines.push_back({keyLine, ending});
        }
    }

    std::string content;
    for (const auto& line : lines)
        content += line.text + line.ending;

    auto partial = file;
    partial += ".new";
    // The new content goes to a separate file first; the original is touched only by the rename.
    if (const auto failure = WriteWholeFile(partial, content)) {
        std::filesystem::remove(partial, error);
        // The failure is reported against the settings file rather than the ".new" file.
        throw IniFileError("The settings file " + file.string() + " cannot be written.",
                           {failure->cause, file, failure->systemText});
    }
    std::filesystem::rename(partial, file, error);
    if (error) {
        const FailureDetail failure = SystemFailure(file, error.value());
        std::filesystem::remove(partial, error);
        throw IniFileError("The settings file " + file.string() + " cannot be written.", failure);
    }
}

} // namespace quorrel
