/*
 * Turns the bytes of a bulk file, fed in any pieces, into records. Feed appends to pending_ and
 * Parse cuts out each complete record. ParseRecord unquotes the record's fields into text_ and
 * keeps their bounds in bounds_. HandOver then checks the bytes, decides or enforces the encoding,
 * converts Shift_JIS fields into converted_, and calls the handler with views into these buffers.
 * Between calls pending_ keeps only an incomplete record, and line_ counts line ends across calls
 * so that errors name the line where a record starts. Finish must follow the last Feed, so that a
 * final line without its line end is still handed over.
 */
#include "offline/BulkCsv.h"

#include "base/Cp932Text.h"
#include "offline/ShiftJisText.h"

#include <algorithm>
#include <cstring>

namespace quorrel {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// No line of a bulk file comes near this (the longest hold a few hundred bytes); a file without
// line ends is refused here instead of being gathered whole into memory.
constexpr std::size_t kLongestLine = 64 * 1024;

// Filled by ScanLine; control stays npos when the line has no control character.
struct LineBytes {
    bool highByte = false;                        // a byte of a character beyond ASCII
    std::size_t control = std::string_view::npos; // the first control character of ASCII
};

// One pass over the fields of a line. The control characters of ASCII (0x00-0x1F, 0x7F) are never a
// byte of a character in either encoding.
LineBytes ScanLine(std::string_view text) {
    LineBytes found;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // The scan stops at the first control character, so highByte then reflects only the bytes
        // before it; that is harmless, because the line fails on the control character anyway.
        if (byte < 0x20 || byte == 0x7F) {
            found.control = at;
            return found;
        }
        if (byte >= 0x80)
            found.highByte = true;
    }
    return found;
}

// The first control character U+0080-U+009F of UTF-8 text.
std::size_t FirstC1Control(std::string_view utf8) {
    // In UTF-8, U+0080-U+009F are written as 0xC2 followed by 0x80-0x9F. This is called only after
    // the text passed as UTF-8, where the byte after 0xC2 is always at least 0x80, so checking for
    // at most 0x9F is enough; the match is two bytes long.
    for (std::size_t at = utf8.find('\xC2'); at != std::string_view::npos; at = utf8.find('\xC2', at + 1)) {
        if (at + 1 < utf8.size() && static_cast<unsigned char>(utf8[at + 1]) <= 0x9F)
            return at;
    }
    return std::string_view::npos;
}

// "0xFF 0x40"
std::string HexBytes(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!text.empty())
            text += ' ';
        text += "0x";
        // The high half of the byte, then the low half: 0x1B gives "0x1B".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

} // namespace

BulkCsvReader::BulkCsvReader(std::string sourceName, RecordHandler handler)
    : sourceName_(std::move(sourceName)), handler_(std::move(handler)) {}

void ThrowBulkFormatError(const std::string& source, std::size_t line, const std::string& reason,
                          ImportProblem problem) {
    throw BulkFormatError(source + " line " + std::to_string(line) + ": " + reason,
                          {problem, {FailureCause::Other, source, {}}, line, {}, {}});
}

void BulkCsvReader::Fail(std::size_t line, const std::string& reason, ImportProblem problem) const {
    ThrowBulkFormatError(sourceName_, line, reason, problem);
}

void BulkCsvReader::Feed(std::string_view bytes) {
    pending_.append(bytes);
    // While fewer bytes than the mark have arrived and they match its start, nothing is parsed.
    // Otherwise Parse would set started_, and a mark split across two pieces would be read as the
    // bytes of a field.
    if (!started_ && pending_.size() < kUtf8Mark.size() && kUtf8Mark.starts_with(pending_))
        return; // perhaps the start of a byte-order mark
    Parse(false);
    // This is checked after Parse, so what remains is a single incomplete record growing past the
    // limit.
    if (pending_.size() > kLongestLine)
        Fail(line_,
             "no line end within " + std::to_string(kLongestLine) +
                 " bytes; this is not a bulk file of the register");
}

void BulkCsvReader::Finish() {
    Parse(true);
}

void BulkCsvReader::Parse(bool atEnd) {
    if (!started_) {
        // Only at the very start: the mark alone settles UTF-8, without looking at any line.
        if (pending_.starts_with(kUtf8Mark)) {
            pending_.erase(0, kUtf8Mark.size());
            encoding_ = Encoding::Utf8;
        }
        started_ = true;
    }
    std::size_t position = 0;
    std::size_t next = 0;
    while (position < pending_.size() && ParseRecord(position, atEnd, next))
        position = next;
    // Erasing once after the loop moves the buffer once per call; what is left starts an
    // incomplete record.
    pending_.erase(0, position);
}

bool BulkCsvReader::ParseRecord(std::size_t start, bool atEnd, std::size_t& next) {
    const char* const bytes = pending_.data();
    const std::size_t size = pending_.size();
    std::size_t p = start;

    // A blank line holds no record.
    if (bytes[p] == '\n' || (bytes[p] == '\r' && p + 1 < size && bytes[p + 1] == '\n')) {
        next = p + (bytes[p] == '\n' ? 1 : 2);
        ++line_;
        return true;
    }
    // A CR at the end of the buffer may be the first half of CR LF, so parsing waits for the next
    // byte; at the end of the file the CR is dropped.
    if (bytes[p] == '\r' && p + 1 == size) {
        if (!atEnd)
            return false;
        next = size;
        return true;
    }

    text_.clear();
    bounds_.clear();
    for (;;) {
        const std::size_t fieldStart = text_.size();
        // A line end inside quotes is copied into text_ like any byte; ScanLine later refuses it
        // as a control character.
        if (p < size && bytes[p] == '"') {
            ++p;
            for (;;) {
                const auto* quote = static_cast<const char*>(std::memchr(bytes + p, '"', size - p));
                if (!quote) {
                    if (!atEnd)
                        return false;
                    Fail(line_, "a quoted field does not end");
                }
                const auto at = static_cast<std::size_t>(quote - bytes);
                text_.append(bytes + p, at - p);
                p = at + 1;
                if (p < size && bytes[p] == '"') {
                    text_ += '"';
                    ++p;
                    continue;
                }
                if (p == size && !atEnd)
                    return false; // the next byte tells a closing quote from a doubled one
                break;
            }
        }
        // An unquoted field, or whatever follows a closing quote up to the separator.
        std::size_t end = p;
        // Bytes after a closing quote join the same field, so "ab"c reads as abc.
        while (end < size && bytes[end] != ',' && bytes[end] != '\n')
            ++end;
        text_.append(bytes + p, end - p);
        p = end;
        bounds_.emplace_back(fieldStart, text_.size());
        // With no separator yet, the last field may still grow; only at the end of the file does
        // it close the record.
        if (p == size) {
            if (!atEnd)
                return false;
            break;
        }
        ++p;
        if (bytes[p - 1] == '\n')
            break;
    }
    // The CR of the line end belongs to no field.
    auto& last = bounds_.back();
    // The CR before the LF ends up in the last field and is cut from it here.
    if (last.second > last.first && text_[last.second - 1] == '\r') {
        --last.second;
        text_.pop_back();
    }

    const std::size_t line = line_;
    // Every LF the record spans is counted, quoted ones included, so the line of the next record
    // stays right.
    line_ += static_cast<std::size_t>(std::count(bytes + start, bytes + p, '\n'));
    next = p;
    // A line of 29 or 31 fields fails here, before anything is handed to the handler.
    if (bounds_.size() != kBulkFieldCount)
        Fail(line,
             "it has " + std::to_string(bounds_.size()) + " fields; every line of a bulk file has " +
                 std::to_string(kBulkFieldCount));
    HandOver(line);
    return true;
}

void BulkCsvReader::HandOver(std::size_t line) {
    const std::string_view all(text_);
    const LineBytes bytes = ScanLine(all);
    if (bytes.control != std::string_view::npos)
        FailControl(line, bytes.control, 1);

    // The first line with a non-ASCII byte decides the encoding, and UTF-8 is tried first, so a
    // line valid in both is taken as UTF-8. ASCII-only lines leave the encoding undecided, since
    // the two encodings agree on ASCII.
    if (encoding_ == Encoding::Undecided && bytes.highByte) {
        if (cp932::IsUtf8(all))
            encoding_ = Encoding::Utf8;
        else if (IsShiftJis(all))
            encoding_ = Encoding::Cp932;
        else
            Fail(line,
                 "it is neither UTF-8 nor Shift_JIS (JIS X 0208), the two encodings of the register's "
                 "files; the file is damaged or in another encoding",
                 ImportProblem::LineEncoding);
    }

    if (encoding_ == Encoding::Cp932 && bytes.highByte) {
        converted_.clear();
        // Offsets and lengths are kept instead of views, because appending a later field may
        // reallocate converted_; views are taken only after every field is in.
        std::array<std::pair<std::size_t, std::size_t>, kBulkFieldCount> converted;
        for (std::size_t i = 0; i < kBulkFieldCount; ++i) {
            const std::string_view field = all.substr(bounds_[i].first, bounds_[i].second - bounds_[i].first);
            const std::size_t from = converted_.size();
            if (const std::size_t bad = AppendShiftJisAsUtf8(field, converted_);
                bad != std::string_view::npos)
                Fail(line,
                     "field " + std::to_string(i + 1) + " holds " + HexBytes(field.substr(bad, 2)) +
                         ", which is not Shift_JIS (JIS X 0208) as the lines before it are; the file is "
                         "damaged or in another encoding",
                     ImportProblem::LineEncoding);
            converted[i] = {from, converted_.size() - from};
        }
        for (std::size_t i = 0; i < kBulkFieldCount; ++i)
            record_.fields[i] = std::string_view(converted_).substr(converted[i].first, converted[i].second);
    } else {
        // After the encoding is settled, each UTF-8 line must decode strictly; C1 controls take
        // two bytes, hence a length of 2.
        if (encoding_ == Encoding::Utf8 && bytes.highByte) {
            if (!cp932::IsUtf8(all))
                Fail(line,
                     "it is not UTF-8, unlike the lines before it; the file is damaged",
                     ImportProblem::LineEncoding);
            if (const std::size_t control = FirstC1Control(all); control != std::string_view::npos)
                FailControl(line, control, 2);
        }
        for (std::size_t i = 0; i < kBulkFieldCount; ++i)
            record_.fields[i] = all.substr(bounds_[i].first, bounds_[i].second - bounds_[i].first);
    }
    record_.line = line;
    ++records_;
    // The fields stay valid only during this call.
    handler_(record_);
}

void BulkCsvReader::FailControl(std::size_t line, std::size_t position, std::size_t length) const {
    // The first field whose end lies past the position holds it: with bounds (0,3) and (3,5),
    // position 4 is named field 2.
    std::size_t field = 0;
    while (field + 1 < bounds_.size() && position >= bounds_[field].second)
        ++field;
    Fail(line,
         "field " + std::to_string(field + 1) + " holds the control character " +
             HexBytes(std::string_view(text_).substr(position, length)) +
             "; the register's files hold none, so the file is damaged or not one of them",
         ImportProblem::LineControl);
}

bool BulkCsvReader::IsShiftJis(std::string_view all) {
    // Uses converted_ as scratch space; HandOver clears it again before converting.
    converted_.clear();
    return AppendShiftJisAsUtf8(all, converted_) == std::string_view::npos;
}

} // namespace quorrel
