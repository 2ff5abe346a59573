#include "offline/VariantKanji.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quorrel {

namespace {

// Variant form, standard form; sorted by variant form. A first few; the full table is derived from
// the Unihan variant data.
constexpr std::array<std::pair<char32_t, char32_t>, 9> kVariants{{
    {U'德', U'徳'},
    {U'濱', U'浜'},
    {U'濵', U'浜'},
    {U'邉', U'辺'},
    {U'邊', U'辺'},
    {U'髙', U'高'},
    {U'齊', U'斎'},
    {U'齋', U'斎'},
    {U'﨑', U'崎'},
}};

} // namespace

char32_t StandardKanji(char32_t c) {
    const auto found =
        std::lower_bound(kVariants.begin(), kVariants.end(), c, [](const auto& entry, char32_t key) {
            return entry.first < key;
        });
    return found != kVariants.end() && found->first == c ? found->second : c;
}

} // namespace quorrel
