#include "offline/BulkCsv.h"

#include "base/Cp932Text.h"

#include <algorithm>
#include <cstring>

namespace quorrel {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// No line of a bulk file comes near this (the longest hold a few hundred bytes); a file without
// line ends is refused here instead of being gathered whole into memory.
constexpr std::size_t kLongestLine = 64 * 1024;

bool HasHighByte(std::string_view text) {
    return std::any_of(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

} // namespace

BulkCsvReader::BulkCsvReader(std::string sourceName, RecordHandler handler)
    : sourceName_(std::move(sourceName)), handler_(std::move(handler)) {}

void ThrowBulkFormatError(const std::string& source, std::size_t line, const std::string& reason) {
    throw BulkFormatError(source + " line " + std::to_string(line) + ": " + reason,
                          {ImportProblem::LineInvalid, {FailureCause::Other, source, {}}, line, {}, {}});
}

void BulkCsvReader::Fail(std::size_t line, const std::string& reason) const {
    ThrowBulkFormatError(sourceName_, line, reason);
}

void BulkCsvReader::Feed(std::string_view bytes) {
    pending_.append(bytes);
    if (!started_ && pending_.size() < kUtf8Mark.size() && kUtf8Mark.starts_with(pending_))
        return; // perhaps the start of a byte-order mark
    Parse(false);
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
        while (end < size && bytes[end] != ',' && bytes[end] != '\n')
            ++end;
        text_.append(bytes + p, end - p);
        p = end;
        bounds_.emplace_back(fieldStart, text_.size());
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
    if (last.second > last.first && text_[last.second - 1] == '\r') {
        --last.second;
        text_.pop_back();
    }

    const std::size_t line = line_;
    line_ += static_cast<std::size_t>(std::count(bytes + start, bytes + p, '\n'));
    next = p;
    if (bounds_.size() != kBulkFieldCount)
        Fail(line,
             "it has " + std::to_string(bounds_.size()) + " fields; every line of a bulk file has " +
                 std::to_string(kBulkFieldCount));
    HandOver(line);
    return true;
}

void BulkCsvReader::HandOver(std::size_t line) {
    const std::string_view all(text_);
    if (encoding_ != Encoding::Cp932 && HasHighByte(all)) {
        const bool utf8 = cp932::IsUtf8(all);
        if (encoding_ == Encoding::Undecided)
            encoding_ = utf8 ? Encoding::Utf8 : Encoding::Cp932;
        else if (!utf8)
            Fail(line, "it is not UTF-8, unlike the lines before it");
    }

    if (encoding_ == Encoding::Cp932) {
        converted_.clear();
        std::array<std::pair<std::size_t, std::size_t>, kBulkFieldCount> converted;
        for (std::size_t i = 0; i < kBulkFieldCount; ++i) {
            const std::string_view field = all.substr(bounds_[i].first, bounds_[i].second - bounds_[i].first);
            const std::size_t from = converted_.size();
            if (HasHighByte(field))
                converted_.append(cp932::ToUtf8(field));
            else
                converted_.append(field);
            converted[i] = {from, converted_.size() - from};
        }
        for (std::size_t i = 0; i < kBulkFieldCount; ++i)
            record_.fields[i] = std::string_view(converted_).substr(converted[i].first, converted[i].second);
    } else {
        for (std::size_t i = 0; i < kBulkFieldCount; ++i)
            record_.fields[i] = all.substr(bounds_[i].first, bounds_[i].second - bounds_[i].first);
    }
    record_.line = line;
    ++records_;
    handler_(record_);
}

} // namespace quorrel
