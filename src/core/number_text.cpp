/*
 * Turns numbers into the reader's text form and back, and rounds halves to the even neighbour.
 * numericValue skips the leading blank or reads the minus that numberText writes, so the two
 * round-trip.
 */
#include "core/number_text.h"

#include "core/whole_number.h"

namespace rtaf {

std::string numberText(long long value) {
    if (value < 0) return '-' + std::to_string(-value);
    return ' ' + std::to_string(value);
}

long long numericValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    // Once the value reaches 10^12, further digits are still skipped but no longer added, so
    // fourteen nines give 9999999999999 and cannot overflow.
    constexpr long long kLimit = 1'000'000'000'000LL;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (value < kLimit) value = value * 10 + (text[i] - '0');
        ++i;
    }
    return negative ? -value : value;
}

long long roundHalfEven(double value) {
    const double below = floorOf(value);
    const auto whole = static_cast<long long>(below);
    const double rest = value - below;
    if (rest > 0.5) return whole + 1;
    if (rest < 0.5) return whole;
    // An exact half goes to the even one of whole and whole+1. For -2.5 the floor is -3, whole % 2
    // is -1, and the result is -2.
    return whole % 2 == 0 ? whole : whole + 1;
}

int halfToEven(int value) {
    return static_cast<int>(roundHalfEven(value / 2.0));
}

}  // namespace rtaf
