#include "ListFile.h"

#include "Cp932Text.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quorrel {

namespace {

struct FileDescriptor {
    explicit FileDescriptor(int fd) : fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int fd;
};

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::size_t kBlockSize = 64 * 1024;

[[noreturn]] void ThrowReadError(const std::filesystem::path& file, const std::string& reason) {
    throw ListFileError("The list file \"" + file.string() + "\" could not be read: " + reason + ".");
}

std::string SystemReason(int error) {
    return std::error_code(error, std::system_category()).message();
}

// Counts line ends (CR LF, CR, LF) block by block; a CR at the end of one block and an LF at the
// start of the next are one line end.
class LineEndCounter {
public:
    // Counts the line ends of block until wanted are complete or a NUL ends the text; returns the
    // bytes that belong to those lines.
    std::size_t Take(std::string_view block, std::size_t wanted) {
        std::size_t i = 0;
        for (; i < block.size() && count_ < wanted; ++i) {
            const char c = block[i];
            if (c == '\0') {
                ended_ = true;
                return i;
            }
            if (c == '\r' || (c == '\n' && previous_ != '\r')) {
                ++count_;
            }
            previous_ = c;
        }
        return i;
    }
    bool Done(std::size_t wanted) const { return ended_ || count_ >= wanted; }

private:
    std::size_t count_ = 0;
    char previous_ = 0;
    bool ended_ = false;
};

// A file is taken as UTF-8 when it starts with the byte-order mark, or when it is valid UTF-8 and
// holds a byte above 127; otherwise it is cp932 as it stands. A partial read decides on the lines it
// has read (they end at a line break, so no character is cut): a preview and the full read of the
// same file disagree only when the lines after the preview break the UTF-8 form.
bool IsUtf8List(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Mark)) {
        return true;
    }
    const bool nonAscii =
        std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
    return nonAscii && cp932::IsUtf8(bytes);
}

} // namespace

std::vector<std::string> SplitListLines(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
    return lines;
}

std::vector<std::string> ReadListLines(const std::filesystem::path& file, std::size_t maxLines) {
    FileDescriptor handle(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (handle.fd < 0) {
        ThrowReadError(file, SystemReason(errno));
    }
    struct stat status {};
    if (::fstat(handle.fd, &status) != 0) {
        ThrowReadError(file, SystemReason(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        ThrowReadError(file, "it is a folder, not a file");
    }

    // Read block by block and stop as soon as the wanted lines are complete, so a preview of a huge
    // list costs no more than one of a small list.
    std::string bytes;
    LineEndCounter counter;
    std::string block(kBlockSize, '\0');
    while (!counter.Done(maxLines)) {
        const ssize_t got = ::read(handle.fd, block.data(), block.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowReadError(file, SystemReason(errno));
        }
        if (got == 0) {
            break;
        }
        const std::string_view read(block.data(), static_cast<std::size_t>(got));
        bytes.append(read.substr(0, counter.Take(read, maxLines)));
    }

    std::vector<std::string> lines;
    if (IsUtf8List(bytes)) {
        std::string_view text(bytes);
        if (text.starts_with(kUtf8Mark)) {
            text.remove_prefix(kUtf8Mark.size());
        }
        for (const std::string& line : SplitListLines(text)) {
            lines.push_back(cp932::FromUtf8(line));
        }
    } else {
        lines = SplitListLines(bytes);
    }
    if (lines.size() > maxLines) {
        lines.resize(maxLines);
    }
    return lines;
}

std::vector<std::string> SplitListFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::string field;
        if (line[pos] == '"') {
            // Quoted: up to the next quote that is not doubled, or to the end of the line if none.
            ++pos;
            while (pos < line.size()) {
                if (line[pos] == '"') {
                    if (pos + 1 < line.size() && line[pos + 1] == '"') {
                        field += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                const std::size_t length = cp932::CharLength(line, pos);
                field.append(line.substr(pos, length));
                pos += length;
            }
        } else {
            const std::size_t start = pos;
            while (pos < line.size() && line[pos] != ',') {
                pos += cp932::CharLength(line, pos);
            }
            field.assign(line.substr(start, pos - start));
        }
        fields.push_back(std::move(field));
        if (pos < line.size() && line[pos] == ',') {
            if (pos + 1 == line.size()) {
                fields.emplace_back();
            }
            ++pos;
        }
    }
    return fields;
}

} // namespace quorrel
