#pragma once

// The keys the search finds corporations by, which the import computes for every corporation and
// the index holds with an index of their own: the hash of the name's core (ParseCorporateName), of its
// reading's core (ParseKanaName), of its English name's core (ParseEnglishName), and the block its
// street stands on (MakeStreetKey).

#include "offline/Corporation.h"
#include "offline/StreetKey.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quorrel {

struct SearchKeys {
    std::int64_t core = 0;
    // The furigana's core; for a name written in kana only and no furigana, the name's own.
    std::optional<std::int64_t> kana;
    // The English name's core; for a name written in Latin letters only and no English name, the
    // name's own.
    std::optional<std::int64_t> english;
    std::optional<std::int64_t> block;
};

SearchKeys KeysOf(const Corporation& corporation);

// The street of the corporation's registered address, as its key and a search compare it.
StreetKey StreetOf(const Corporation& corporation);

// The block of a street in a prefecture: a hash of the prefecture, the town and the first number,
// with the second number (the 番 of a 丁目, the 号 of a 番地) in its low 16 bits, 0 when the street has
// none. Nothing for a street without a town or a number.
std::optional<std::int64_t> BlockKey(int prefectureCode, const StreetKey& street);

// The ranges of block keys (first, last) that hold every registered street that may be the same
// block as this one (CompareStreets then tells which are): the street's own key and the key of its
// first number alone; every second number when it has only one.
struct BlockRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};
std::vector<BlockRange> BlockRanges(int prefectureCode, const StreetKey& street);

} // namespace quorrel
