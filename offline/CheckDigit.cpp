/*
 * Computes the check digit of a 13-digit corporate number and tests numbers against it.
 */
#include "offline/CheckDigit.h"

#include <algorithm>

namespace quorrel {

namespace {

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::optional<int> CheckDigit(std::string_view base) {
    if (base.size() != 12 || !AllDigits(base))
        return std::nullopt;
    // Positions are counted from the right, starting at 1: odd positions weigh 1, even ones 2.
    int sum = 0;
    for (std::size_t position = 1; position <= 12; ++position) {
        const int digit = base[12 - position] - '0';
        sum += position % 2 == 1 ? digit : 2 * digit;
    }
    // sum % 9 lies in 0..8, so the digit is 1..9 and never 0. Twelve zeros give a sum of 0 and a
    // digit of 9.
    return 9 - sum % 9;
}

bool HasThirteenDigits(std::string_view number) {
    return number.size() == 13 && AllDigits(number);
}

bool IsCorporateNumber(std::string_view number) {
    // HasThirteenDigits runs first, so substr and number[0] are in range.
    return HasThirteenDigits(number) && CheckDigit(number.substr(1)) == number[0] - '0';
}

} // namespace quorrel
