#include "engine/ListFile.h"

#include "base/Cp932Text.h"
#include "base/SystemFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quorrel {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::size_t kBlockSize = 64 * 1024;

[[noreturn]] void ThrowReadError(const std::filesystem::path& file, const std::string& reason,
                                 FailureDetail detail) {
    throw ListFileError("The list file \"" + file.string() + "\" could not be read: " + reason + ".",
                        std::move(detail));
}

[[noreturn]] void ThrowReadError(const std::filesystem::path& file, int error) {
    ThrowReadError(file, SystemReason(error), SystemFailure(file, error));
}

// Counts line ends (CR LF, CR, LF) block by block; a CR at the end of one block and an LF at the
// start of the next are one line end. A NUL byte ends the text.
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
    // The line (from 1) that the NUL byte ended, or 0.
    std::size_t NulLine() const { return ended_ ? count_ + 1 : 0; }

private:
    std::size_t count_ = 0;
    char previous_ = 0;
    bool ended_ = false;
};

// The first bytes of the file, up to kEncodingSampleBytes or a NUL.
class EncodingSample {
public:
    void Take(std::string_view block) {
        if (done_)
            return;
        const std::size_t room = kEncodingSampleBytes - bytes_.size();
        const std::size_t nul = block.substr(0, room).find('\0');
        bytes_.append(block.substr(0, std::min(room, nul)));
        done_ = nul != std::string_view::npos || bytes_.size() == kEncodingSampleBytes;
    }
    bool Done() const { return done_; }

    bool IsUtf8() const {
        if (bytes_.starts_with(kUtf8Mark)) {
            return true;
        }
        const bool nonAscii = std::any_of(
            bytes_.begin(), bytes_.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
        return nonAscii && cp932::IsUtf8Start(bytes_);
    }

private:
    std::string bytes_;
    bool done_ = false;
};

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

ListText ReadListFile(const std::filesystem::path& file, std::size_t maxLines) {
    const RegularFile opened = OpenRegularFile(file, O_RDONLY);
    if (opened.irregular == IrregularFile::PipeOrDevice) {
        ThrowReadError(file,
                       opened.problem + ", which a run could not read again; save the list to a file first",
                       opened.failure);
    }
    if (!opened.fd.IsOpen()) {
        ThrowReadError(file, opened.problem, opened.failure);
    }
    const FileDescriptor& handle = opened.fd;

    // Read block by block and stop as soon as the wanted lines and the encoding sample are
    // complete, so a preview of a huge list costs no more than one of a small list.
    std::string bytes;
    LineEndCounter counter;
    EncodingSample sample;
    std::string block(kBlockSize, '\0');
    while (!counter.Done(maxLines) || !sample.Done()) {
        const ssize_t got = ::read(handle.Get(), block.data(), block.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowReadError(file, errno);
        }
        if (got == 0) {
            break;
        }
        const std::string_view read(block.data(), static_cast<std::size_t>(got));
        sample.Take(read);
        if (!counter.Done(maxLines)) {
            bytes.append(read.substr(0, counter.Take(read, maxLines)));
        }
    }

    ListText list;
    list.nulLine = counter.NulLine();
    if (sample.IsUtf8()) {
        std::string_view text(bytes);
        if (text.starts_with(kUtf8Mark)) {
            text.remove_prefix(kUtf8Mark.size());
        }
        for (const std::string& line : SplitListLines(text)) {
            bool lost = false;
            std::string marked = cp932::FromUtf8(line, lost, kLostCharacter);
            if (lost) {
                list.lines.push_back(cp932::ReplaceAll(marked, kLostCharacter, "?"));
                list.lossyLines.emplace(list.lines.size() - 1, std::move(marked));
            } else {
                list.lines.push_back(std::move(marked));
            }
        }
    } else {
        list.lines = SplitListLines(bytes);
    }
    if (list.lines.size() > maxLines) {
        list.lines.resize(maxLines);
        list.lossyLines.erase(list.lossyLines.lower_bound(maxLines), list.lossyLines.end());
    }
    return list;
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
