#pragma once

// The Shift_JIS of the register's bulk files, read strictly. The register writes JIS X 0208 only
// (the non-kanji rows 1-8 and the kanji of levels 1 and 2), which it reads as cp932 (so 0x815F is
// "＼" and 0x8160 "～"); anything else in such a file means that it is damaged or in another encoding.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorrel {

// Appends text to utf8 as UTF-8 and returns std::string_view::npos; or returns the position of the
// first byte that is not JIS X 0208 in Shift_JIS (utf8 then holds part of the text): a half-width
// katakana, a byte Shift_JIS does not define (0x80, 0xA0, 0xF0-0xFF), a lead byte without a valid
// trail byte, a character of the vendor rows (13, 89-92: NEC and IBM extensions), of the user area
// or of an unassigned cell.
std::size_t AppendShiftJisAsUtf8(std::string_view text, std::string& utf8);

} // namespace quorrel
