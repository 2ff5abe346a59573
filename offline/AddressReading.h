#pragma once

// Reading the front of an address: a leading postal code, the prefecture, the municipality, and the
// street after them. The offline matching narrows its candidates to the area an address gives and
// compares the street; an address it cannot read narrows nothing, and the caller then fills nothing.

#include "offline/Municipalities.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

// How far the address narrows the place.
enum class AreaScope {
    Anywhere,   // nothing read
    Prefecture, // the prefecture only: no municipality written, or one that is no current one
    Cities,     // the municipalities or wards listed in `cities`
};

struct AddressReading {
    bool understood = false; // a prefecture or a municipality was found
    AreaScope scope = AreaScope::Anywhere;
    // Written, or given by a municipality that only one prefecture has.
    std::optional<int> prefectureCode;
    // With scope Cities, every municipality or ward the address can stand for, sorted: a designated
    // city named whole gives all its wards, a name two municipalities share gives both, and a
    // municipality without its prefecture gives it in every prefecture that has one of that name.
    std::vector<CityArea> cities;
    // The text after the prefecture names a municipality that is no current one (merged since:
    // 田無市, 浦和市), or a designated city's ward that is no current one (浜松市中区): the area is
    // the prefecture (the city), and the street follows that name.
    bool formerMunicipality = false;
    std::string postalCode;   // the leading postal code read, seven digits, or empty
    std::string municipality; // the municipality as written (NFKC, without spaces), or empty
    // The rest of the address (NFKC, spaces inside kept, none around it): after the municipality,
    // else after the prefecture, else after the postal code.
    std::string street;
};

// Reads a UTF-8 address. Width does not matter (NFKC first), nor spaces outside the street; a leading
// postal code, with or without 〒 and its hyphen, is dropped. The municipality is the longest name of
// the table that the text starts with after the prefecture; its county may be left out or written.
AddressReading ReadAddress(std::string_view utf8, const Municipalities& municipalities);

} // namespace quorrel
