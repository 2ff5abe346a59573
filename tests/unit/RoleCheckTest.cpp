/*
 * Tests which spreadsheet cells count as numbers: a cell counts when its text, after surrounding
 * whitespace is trimmed, reads as a finite decimal number greater than zero. AnyCellCountsAsNumber
 * checks a whole line of cells.
 */
#include "engine/RoleCheck.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

// A sign, a decimal point and an exponent are accepted. Zero, negatives, inf, nan, hex, full-width
// digits, grouping commas and any trailing text are refused.
TEST(RoleCheck, CellCountsWhenItReadsAsAPositiveNumber) {
    const struct {
        const char* cell;
        bool counts;
    } cases[] = {
        {"1234567890123", true}, {" \t42\r\n", true}, {"+7", true},      {"0.5", true},
        {"1e3", true},           {".5", true},        {"0", false},      {"-1", false},
        {"0.0", false},          {"", false},         {"   ", false},    {"abc", false},
        {"12abc", false},        {"1 2", false},      {"inf", false},    {"nan", false},
        {"0x10", false},         {"法人番号", false}, {"１２３", false}, {"1,000", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellCountsAsNumber(c.cell), c.counts) << '"' << c.cell << '"';
}

TEST(RoleCheck, AnyCellIsEnough) {
    EXPECT_TRUE(AnyCellCountsAsNumber({"法人番号", "", "1234567890123"}));
    EXPECT_FALSE(AnyCellCountsAsNumber({"法人番号", "", "0"}));
    // An empty line has no cell that counts, so the result is false.
    EXPECT_FALSE(AnyCellCountsAsNumber({}));
}

} // namespace
} // namespace quorrel
