/*
 * Table-driven checks of the text form of numbers, of reading a leading number, and of
 * half-to-even rounding; a failing case prints its input.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

namespace rtaf {
namespace {

TEST(NumberText, BlankOrMinusThenDigits) {
    struct Case {
        long long value;
        const char* text;
    } cases[] = {{0, " 0"},      {7, " 7"},         {195, " 195"},      {-5, "-5"},
                 {-120, "-120"}, {32767, " 32767"}, {-32768, "-32768"}, {19080, " 19080"}};
    for (const Case& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

// Reading stops at the first non-digit, so a padded field " 36    " gives 36 and a lone "-" gives
// 0.
TEST(NumericValue, LeadingBlanksSignAndLeadingNumber) {
    struct Case {
        const char* text;
        long long value;
    } cases[] = {
        {"", 0},   {"abc", 0},       {"42", 42},    {"   42", 42}, {" 7", 7},     {"-7", -7},
        {"+3", 3}, {"  -0012", -12}, {"12abc", 12}, {"-", 0},      {" 195", 195}, {" 36    ", 36},
    };
    for (const Case& c : cases) EXPECT_EQ(numericValue(c.text), c.value) << "[" << c.text << "]";
}

// Negative halves also go to the even side: -0.5 gives 0 and -1.5 gives -2.
TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double value;
        long long rounded;
    } cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},   {3.5, 4}, {34.5, 34}, {33.5, 34},
                 {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4, 2}, {2.6, 3},   {-2.6, -3}};
    for (const Case& c : cases) EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
}

// 55 halves to 27.5 and rounds to 28; 51 gives 25.5 and rounds to 26; 9 gives 4.5 and rounds to 4.
TEST(Rounding, HalvingScreenGeometry) {
    // (24 - height) and (80 - width) of the reader's boxes and regions.
    struct Case {
        int value;
        int half;
    } cases[] = {{9, 4}, {5, 2}, {11, 6}, {18, 9}, {55, 28}, {51, 26}, {48, 24}, {26, 13}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(halfToEven(c.value), c.half) << c.value;
}

}  // namespace
}  // namespace rtaf
