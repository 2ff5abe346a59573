#pragma once

// Cuts prefecture and city off the front of a row's address and turns them into the codes the
// site's search form takes.

#include "engine/RowFields.h"

#include <string>
#include <string_view>

namespace quorrel {

class AreaCityStore;

// The prefecture and city names at the front of an address, cp932; either may be empty.
struct AddressParts {
    std::string prefecture;
    std::string city;
};

// Cuts the prefecture and city off address; may ask the store for the prefecture of the city.
AddressParts CutAddress(std::string_view address, AreaCityStore& store);

// RowAddress -> RowPref, RowCity (either may stay empty), as CutAddress cuts them.
void SplitAddress(RowFields& row, AreaCityStore& store);
// RowPref -> RowCode: the prefecture code ("%2.2d") or empty.
void LookupAreaCode(RowFields& row, AreaCityStore& store);
// RowPref, RowCity -> RowCode: the city code or empty.
void LookupCityCode(RowFields& row, AreaCityStore& store);

} // namespace quorrel
