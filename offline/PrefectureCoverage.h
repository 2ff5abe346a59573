#pragma once

// Which prefectures an index covers: those of the full files it was made from (00 nationwide, 01-47
// one prefecture, 99 abroad). Diffs are nationwide and change nothing of it. A row in a prefecture
// that the index does not cover cannot be answered from it.

#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

class PrefectureCoverage {
public:
    static constexpr int kNationwide = 0;
    static constexpr int kAbroad = 99;

    static PrefectureCoverage Nationwide();

    // Adds what a full file of this {pp} holds: 0 every prefecture and abroad, 1-47, or 99.
    void Add(int fileCode);
    // A prefecture code (1-47), or kAbroad.
    bool Covers(int prefectureCode) const;
    // Whether this covers everything other covers.
    bool Includes(const PrefectureCoverage& other) const;
    bool IsNationwide() const;
    bool IsEmpty() const;
    // The codes covered (1-47, then 99), or those other covers and this does not.
    std::vector<int> Codes() const;
    std::vector<int> Lacking(const PrefectureCoverage& other) const;

    // As the index keeps it: "00" for nationwide, else the codes: "13,27,99".
    std::string Stored() const;
    static std::optional<PrefectureCoverage> FromStored(std::string_view text);

private:
    static constexpr std::size_t kCodes = 48; // 1-47, and abroad last
    static std::size_t Slot(int code) {
        return code == kAbroad ? kCodes - 1 : static_cast<std::size_t>(code - 1);
    }
    static int Code(std::size_t slot) { return slot == kCodes - 1 ? kAbroad : static_cast<int>(slot) + 1; }
    std::bitset<kCodes> covered_;
};

// The code as the register writes it, two digits: "07", "13", "99".
std::string PrefectureCodeText(int code);

// The prefecture's name (東京都), or 国外 for 99; UTF-8. Empty for any other code.
std::string PrefectureName(int code);

// How many of a list of count prefectures a message names, the rest being counted: every one of a
// short list, the first three of a long one.
std::size_t PrefecturesNamed(std::size_t count);

// The names of the codes, joined with separator: "東京都、大阪府".
std::string PrefectureNames(const std::vector<int>& codes, std::string_view separator);

} // namespace quorrel
