#include "base/Cp932Text.h"

#include "base/Iconv.h"

#include <cerrno>
#include <iconv.h>

namespace quorrel::cp932 {

namespace {

// Opening a converter loads a module, so each thread keeps its own for every later line.
iconv_t Utf8ToCp932() {
    thread_local IconvHandle handle = OpenIconv("CP932", "UTF-8");
    return handle.get();
}

iconv_t Cp932ToUtf32() {
    thread_local IconvHandle handle = OpenIconv("UTF-32LE", "CP932");
    return handle.get();
}

enum class Utf8Status { Complete, Cut, Invalid };

struct Utf8Sequence {
    Utf8Status status;
    std::size_t length; // bytes of the character, or of its well-formed beginning if it is not complete
};

// Reads the UTF-8 character at text[pos] strictly: no overlong forms, no surrogates, nothing above U+10FFFF.
Utf8Sequence ReadUtf8(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        return {Utf8Status::Complete, 1};
    }
    std::size_t need = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {Utf8Status::Invalid, 1};
    }
    for (std::size_t i = 1; i < need; ++i) {
        if (pos + i >= text.size()) {
            return {Utf8Status::Cut, i};
        }
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        const unsigned char min = i == 1 ? low : 0x80;
        const unsigned char max = i == 1 ? high : 0xBF;
        if (byte < min || byte > max) {
            return {Utf8Status::Invalid, i};
        }
    }
    return {Utf8Status::Complete, need};
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Bytes that do not form a cp932 character decode to U+DC00 + byte (a lone surrogate, which no real
// character decodes to), so that two different malformed texts never look alike.
constexpr char32_t kMalformedBase = 0xDC00;

// Runs text through cd piece by piece; every piece of output goes to take. A sequence that cd cannot
// convert (malformed, unmapped, or cut at the end) goes to passOver, which returns how many bytes it
// covers; the conversion goes on after them.
template <typename Take, typename PassOver>
void ConvertLeniently(iconv_t cd, std::string_view text, Take take, PassOver passOver) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::size_t pos = 0;
    char buffer[1024];
    while (pos < text.size()) {
        char* in = const_cast<char*>(text.data() + pos);
        std::size_t inLeft = text.size() - pos;
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        take(std::string_view(buffer, sizeof buffer - outLeft));
        pos = text.size() - inLeft;
        if (result == static_cast<std::size_t>(-1) && error != E2BIG) {
            pos += passOver(pos);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

std::u32string DecodeCp932(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    ConvertLeniently(
        Cp932ToUtf32(),
        text,
        [&out](std::string_view utf32) {
            // The buffer holds whole characters: its size is a multiple of 4.
            for (std::size_t i = 0; i + 4 <= utf32.size(); i += 4) {
                const auto* b = reinterpret_cast<const unsigned char*>(utf32.data() + i);
                out += static_cast<char32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                             (static_cast<char32_t>(b[3]) << 24));
            }
        },
        [&out, text](std::size_t pos) {
            // The malformed or unmapped character (both bytes when they form a pair).
            const std::size_t skip = CharLength(text, pos);
            for (std::size_t i = 0; i < skip; ++i)
                out += kMalformedBase + static_cast<unsigned char>(text[pos + i]);
            return skip;
        });
    return out;
}

// Letter case of Latin, Greek and Cyrillic letters and of Roman numerals, in half and full width.
char32_t FoldCase(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0x0391 && c <= 0x03A9) ||
        (c >= 0x0410 && c <= 0x042F)) {
        return c + 0x20;
    }
    if (c >= 0x0400 && c <= 0x040F) {
        return c + 0x50;
    }
    if (c >= 0x2160 && c <= 0x216F) {
        return c + 0x10;
    }
    return c;
}

} // namespace

bool IsTrailByte(unsigned char byte) {
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

bool IsLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::size_t CharLength(std::string_view text, std::size_t pos) {
    // A lead byte without a valid second byte stands alone, so it never swallows a comma, quote or
    // line break that follows it.
    if (pos + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[pos])) &&
        IsTrailByte(static_cast<unsigned char>(text[pos + 1]))) {
        return 2;
    }
    return 1;
}

std::size_t Find(std::string_view text, std::string_view what, std::size_t from) {
    if (from > text.size()) {
        return std::string_view::npos;
    }
    // Walk the character boundaries from the start; a byte match counts only where a boundary is.
    std::size_t boundary = 0;
    while (boundary < from) {
        boundary += CharLength(text, boundary);
    }
    if (what.empty()) {
        return boundary;
    }
    std::size_t candidate = text.find(what, boundary);
    while (candidate != std::string_view::npos) {
        while (boundary < candidate) {
            boundary += CharLength(text, boundary);
        }
        if (boundary == candidate) {
            return candidate;
        }
        candidate = text.find(what, boundary);
    }
    return std::string_view::npos;
}

bool Contains(std::string_view text, std::string_view what) {
    return Find(text, what) != std::string_view::npos;
}

std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
    if (what.empty()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    for (std::size_t hit = Find(text, what); hit != std::string_view::npos; hit = Find(text, what, done)) {
        out.append(text.substr(done, hit - done));
        out.append(with);
        done = hit + what.size();
    }
    out.append(text.substr(done));
    return out;
}

std::string Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string FromUtf8(std::string_view utf8) {
    bool lost = false;
    return FromUtf8(utf8, lost);
}

std::string FromUtf8(std::string_view utf8, bool& lost, std::string_view substitute) {
    std::string out;
    out.reserve(utf8.size());
    ConvertLeniently(
        Utf8ToCp932(),
        utf8,
        [&out](std::string_view cp932) { out.append(cp932); },
        [&out, &lost, utf8, substitute](std::size_t pos) {
            // A character without a cp932 form, or a malformed sequence: one substitute for it.
            out += substitute;
            lost = true;
            return ReadUtf8(utf8, pos).length;
        });
    return out;
}

std::string ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3 / 2);
    for (const char32_t c : DecodeCp932(text)) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            out += '?';
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

namespace {

bool IsUtf8(std::string_view text, bool cutEndAllowed) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Sequence sequence = ReadUtf8(text, pos);
        if (sequence.status == Utf8Status::Cut) {
            return cutEndAllowed; // a cut character runs to the end of the text
        }
        if (sequence.status != Utf8Status::Complete) {
            return false;
        }
        pos += sequence.length;
    }
    return true;
}

} // namespace

bool IsUtf8(std::string_view text) {
    return IsUtf8(text, false);
}

bool IsUtf8Start(std::string_view text) {
    return IsUtf8(text, true);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a == b) {
        return true;
    }
    // Compared as characters, not as bytes: the NEC and IBM codes of one character (the Roman
    // numerals, for one) are the same character.
    const std::u32string left = DecodeCp932(a);
    const std::u32string right = DecodeCp932(b);
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (FoldCase(left[i]) != FoldCase(right[i])) {
            return false;
        }
    }
    return true;
}

} // namespace quorrel::cp932
