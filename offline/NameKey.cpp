#include "offline/NameKey.h"

#include <stdexcept>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace quorrel {

namespace {

// NFKC with full case folding in one pass (ICU's "nfkc_cf"); it also drops the default-ignorable
// characters (zero-width spaces, soft hyphens), which are invisible in a name anyway.
const icu::Normalizer2& Folding() {
    static const icu::Normalizer2* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKCCasefoldInstance(status);
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("Unicode normalisation is not available: ") +
                                     u_errorName(status));
        return normalizer;
    }();
    return *instance;
}

} // namespace

void FoldName(std::string_view utf8, std::string& folded) {
    folded.clear();
    folded.reserve(utf8.size());
    icu::StringByteSink<std::string> sink(&folded);
    UErrorCode status = U_ZERO_ERROR;
    Folding().normalizeUTF8(
        0, icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())), sink, nullptr, status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("A name cannot be normalised: ") + u_errorName(status));
}

std::string NameKey(std::string_view utf8) {
    std::string folded;
    FoldName(utf8, folded);

    std::string key;
    key.reserve(folded.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(folded.data());
    const auto length = static_cast<int32_t>(folded.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c >= 0 && u_isUWhiteSpace(c))
            continue;
        key.append(folded, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    }
    return key;
}

std::int64_t NameKeyHash(std::string_view key) {
    // FNV-1a: quick on short texts and well spread; a collision costs only a comparison.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return static_cast<std::int64_t>(hash);
}

} // namespace quorrel
