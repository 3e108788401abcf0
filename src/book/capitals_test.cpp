#include "book/capitals.h"

#include <gtest/gtest.h>

#include <string>

namespace rtaf {
namespace {

// Every byte value, at every offset within the eight-byte steps and in the
// tail after them, folds as the one-byte rule says.
TEST(Capitals, EveryByteFoldsAsTheOneByteRule) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    for (std::size_t shift = 0; shift < 9; ++shift) {
        std::string text = std::string(shift, 'q') + all + all.substr(0, shift);
        std::string expected = text;
        for (char& c : expected) c = capitalOf(c);
        foldToCapitals(text);
        EXPECT_EQ(text, expected) << "shifted by " << shift;
    }
    EXPECT_EQ(capitalOf('a'), 'A');
    EXPECT_EQ(capitalOf('z'), 'Z');
    EXPECT_EQ(capitalOf('`'), '`');
    EXPECT_EQ(capitalOf('{'), '{');
    EXPECT_EQ(capitalOf(static_cast<char>(0xE1)), static_cast<char>(0xE1));
}

}  // namespace
}  // namespace rtaf
