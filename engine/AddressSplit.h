#pragma once

// Cuts prefecture and city off the front of a row's address and turns them into the codes the
// site's search form takes.

#include "engine/RowFields.h"

#include <string>
#include <string_view>

namespace quorrel {

class AreaCityStore;

// RowAddress -> RowPref, RowCity (either may stay empty): the prefecture and city names at the front
// of the address, cp932; the store may be asked for the prefecture of the city.
void SplitAddress(RowFields& row, AreaCityStore& store);
// RowPref -> RowCode: the prefecture code ("%2.2d") or empty.
void LookupAreaCode(RowFields& row, AreaCityStore& store);
// RowPref, RowCity -> RowCode: the city code or empty.
void LookupCityCode(RowFields& row, AreaCityStore& store);

} // namespace quorrel
