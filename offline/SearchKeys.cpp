/*
 * Computes the hashed keys the index files a corporation under, and the ranges of block keys a
 * search reads. A block key is a hash of the prefecture, the town and the first number, with its
 * low 16 bits cleared, then OR'd with the second number. A street without a second number thus
 * keys to the base itself.
 */
#include "offline/SearchKeys.h"

#include "offline/CorporateName.h"
#include "offline/NameKey.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace quorrel {

namespace {

// The low 16 bits of a block key, which hold the second number.
constexpr std::uint64_t kNumberBits = 0xFFFF;

std::optional<std::int64_t> CoreHash(const CorporateName& name) {
    if (name.core.empty())
        return std::nullopt;
    return NameKeyHash(name.core);
}

std::uint64_t BlockBase(int prefectureCode, const StreetKey& street) {
    std::string text = std::to_string(prefectureCode);
    text += '|';
    text += street.town;
    text += '|';
    text += std::to_string(street.numbers.front());
    // For prefecture 13, town 春日 and numbers 1 and 24, "13|春日|1" is hashed; HasBlock has made sure
    // numbers is not empty.
    return static_cast<std::uint64_t>(NameKeyHash(text)) & ~kNumberBits;
}

std::uint64_t SecondNumber(const StreetKey& street) {
    if (street.numbers.size() < 2)
        return 0;
    // The value is clamped to 1..65535, so 0 is left to mean that there is no second number.
    return static_cast<std::uint64_t>(std::clamp(street.numbers[1], 1L, static_cast<long>(kNumberBits)));
}

bool HasBlock(const StreetKey& street) {
    return !street.town.empty() && !street.numbers.empty();
}

} // namespace

SearchKeys KeysOf(const Corporation& corporation) {
    SearchKeys keys;
    const CorporateName name = ParseCorporateName(corporation.name);
    keys.core = NameKeyHash(name.core);
    const NameScript script = ScriptOf(name.core);
    if (!corporation.furigana.empty())
        keys.kana = CoreHash(ParseKanaName(corporation.furigana));
    else if (script == NameScript::Kana)
        keys.kana = CoreHash(ParseKanaName(corporation.name));
    if (!corporation.englishName.empty())
        keys.english = CoreHash(ParseEnglishName(corporation.englishName));
    else if (script == NameScript::Latin)
        keys.english = CoreHash(ParseEnglishName(corporation.name));
    // The block key needs a prefecture and a street after streetStart.
    if (corporation.prefectureCode && corporation.streetStart < corporation.address.size())
        keys.block = BlockKey(*corporation.prefectureCode, StreetOf(corporation));
    return keys;
}

StreetKey StreetOf(const Corporation& corporation) {
    return MakeStreetKey(std::string_view(corporation.address).substr(corporation.streetStart));
}

std::optional<std::int64_t> BlockKey(int prefectureCode, const StreetKey& street) {
    if (!HasBlock(street))
        return std::nullopt;
    return static_cast<std::int64_t>(BlockBase(prefectureCode, street) | SecondNumber(street));
}

std::vector<BlockRange> BlockRanges(int prefectureCode, const StreetKey& street) {
    if (!HasBlock(street))
        return {};
    const std::uint64_t base = BlockBase(prefectureCode, street);
    const auto key = [](std::uint64_t value) { return static_cast<std::int64_t>(value); };
    // Two single keys: registered streets with the first number alone, and those with this same
    // second number.
    if (const std::uint64_t second = SecondNumber(street))
        return {{key(base), key(base)}, {key(base | second), key(base | second)}};
    // Only the low bits differ, so first stays at most last even when the cast makes both
    // negative.
    return {{key(base), key(base | kNumberBits)}};
}

} // namespace quorrel
