// The greatest whole number not above x, for the clock's and the random
// placements' small values (|x| below 2^63). Done here rather than by the
// maths library, which the program then never needs to load.
#pragma once

namespace rtaf {

constexpr double floorOf(double x) {
    const auto whole = static_cast<double>(static_cast<long long>(x));
    return whole > x ? whole - 1 : whole;
}

}  // namespace rtaf
