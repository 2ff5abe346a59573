#include "offline/VariantKanji.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quorrel {

namespace {

// Variant form, standard form; sorted by variant form. Made by the build from data/VariantKanji.tsv.
constexpr std::pair<char32_t, char32_t> kVariants[] = {
#include "offline/VariantKanjiTable.inc"
};

constexpr bool SortedWithoutRepeats() {
    return std::adjacent_find(std::begin(kVariants), std::end(kVariants), [](const auto& a, const auto& b) {
               return a.first >= b.first;
           }) == std::end(kVariants);
}
static_assert(SortedWithoutRepeats(), "data/VariantKanji.tsv is to be sorted by variant, each variant once");

// No fold leads to another: every standard form is itself no variant.
constexpr bool StandardFormsAreFinal() {
    return std::none_of(std::begin(kVariants), std::end(kVariants), [](const auto& entry) {
        return std::binary_search(std::begin(kVariants),
                                  std::end(kVariants),
                                  std::pair<char32_t, char32_t>{entry.second, 0},
                                  [](const auto& a, const auto& b) { return a.first < b.first; });
    });
}
static_assert(StandardFormsAreFinal(), "a standard form of data/VariantKanji.tsv is itself a variant");

} // namespace

char32_t StandardKanji(char32_t c) {
    const auto found =
        std::lower_bound(std::begin(kVariants), std::end(kVariants), c, [](const auto& entry, char32_t key) {
            return entry.first < key;
        });
    return found != std::end(kVariants) && found->first == c ? found->second : c;
}

} // namespace quorrel
