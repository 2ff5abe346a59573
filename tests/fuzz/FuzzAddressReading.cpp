/*
 * Feeds arbitrary bytes to ReadAddress as address text, read against a small fixed municipality
 * table, and checks that the result agrees with itself. Understood must match a scope other than
 * Anywhere, the Cities scope must match a non-empty city list, cities must be sorted without
 * duplicates, and a postal code must be empty or seven characters long. Street keys are then made
 * from the read street and from the whole input, and their comparison must be symmetric, and
 * reflexive for a key with numbers.
 */
#include "offline/AddressReading.h"
#include "offline/StreetKey.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// The table is built once, on the first call, and reused for every input. It holds a city beside
// its own ward (札幌市 and 札幌市中央区, 大阪市 and 大阪市北区), so readings meet names that are prefixes of one
// another.
const quorrel::Municipalities& Table() {
    static const quorrel::Municipalities table = [] {
        quorrel::Municipalities municipalities;
        municipalities.AddPrefecture(1, "北海道");
        municipalities.AddPrefecture(13, "東京都");
        municipalities.AddPrefecture(27, "大阪府");
        municipalities.AddMunicipality(1, 100, "札幌市");
        municipalities.AddMunicipality(1, 101, "札幌市中央区");
        municipalities.AddMunicipality(1, 408, "余市郡余市町");
        municipalities.AddMunicipality(13, 116, "豊島区");
        municipalities.AddMunicipality(13, 206, "府中市");
        municipalities.AddMunicipality(27, 100, "大阪市");
        municipalities.AddMunicipality(27, 127, "大阪市北区");
        return municipalities;
    }();
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The view carries the size, so input bytes are not cut at a zero byte and need no terminator.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const quorrel::AddressReading reading = quorrel::ReadAddress(text, Table());

    QUORREL_FUZZ_CHECK(reading.understood == (reading.scope != quorrel::AreaScope::Anywhere));
    QUORREL_FUZZ_CHECK((reading.scope == quorrel::AreaScope::Cities) == !reading.cities.empty());
    QUORREL_FUZZ_CHECK(std::is_sorted(reading.cities.begin(), reading.cities.end()));
    QUORREL_FUZZ_CHECK(std::adjacent_find(reading.cities.begin(), reading.cities.end()) ==
                       reading.cities.end());
    QUORREL_FUZZ_CHECK(reading.postalCode.empty() || reading.postalCode.size() == 7);

    // The comparison of streets is symmetric, and a street with a number is the same as itself.
    const quorrel::StreetKey key = quorrel::MakeStreetKey(reading.street);
    // Reading the whole text as a street gives a second key that differs from the first on most
    // inputs, so the symmetry check compares two different keys.
    const quorrel::StreetKey whole = quorrel::MakeStreetKey(text);
    QUORREL_FUZZ_CHECK(quorrel::CompareStreets(key, whole) == quorrel::CompareStreets(whole, key));
    QUORREL_FUZZ_CHECK(key.numbers.empty() ||
                       quorrel::CompareStreets(key, key) == quorrel::StreetMatch::Same);
    return 0;
}
