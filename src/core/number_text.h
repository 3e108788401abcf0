// How the reader writes and reads numbers, and how it rounds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rtaf {

// A blank for zero and positive values, a minus sign for negative ones, then the digits.
std::string numberText(long long value);

// The numeric value of a text: leading blanks, an optional sign and the leading
// decimal number; 0 when there is none.
long long numericValue(std::string_view text);

// Nearest integer, halves to the even neighbour.
long long roundHalfEven(double value);

// Half of an integer, rounded with halves to even: the centring rule of boxes,
// regions and titles.
int halfToEven(int value);

}  // namespace rtaf
