/*
 * Checks floorOf on whole, fractional and negative values; a plain cast would turn -0.5 and -7.25
 * towards zero instead.
 */
#include "core/whole_number.h"

#include <gtest/gtest.h>

namespace rtaf {
namespace {

TEST(WholeNumber, FloorOfRoundsDownOnBothSidesOfZero) {
    struct Case {
        double x, whole;
    } cases[] = {{0.0, 0.0}, {2.5, 2.0}, {3.0, 3.0}, {86399.99, 86399.0}, {-0.5, -1.0}, {-2.0, -2.0}, {-7.25, -8.0}};
    for (const auto& c : cases) EXPECT_EQ(floorOf(c.x), c.whole) << c.x;
}

}  // namespace
}  // namespace rtaf
