#include "platform/terminal_style.h"

#include <gtest/gtest.h>

namespace rtaf {
namespace {

TEST(TerminalStyle, PcColourNumbersBecomeTerminalColourNumbers) {
    // PC: black blue green cyan red magenta brown grey; terminals swap blue and red.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc)
        EXPECT_EQ(terminalColourOf(pc), expected[pc]) << "PC colour " << pc;
}

TEST(TerminalStyle, AttributeOnTerminalsWithAndWithoutColours) {
    struct Case {
        std::uint8_t attr;
        int colours;
        TerminalStyle style;
    } cases[] = {
        // clang-format off
        // 16 colours: bright foregrounds directly.
        {0x1F, 16, {15, 4, false, false, false, false}},   // bar: bright white on blue
        {0x30, 16, {0, 6, false, false, false, false}},    // text: black on cyan
        {0x08, 16, {8, 0, false, false, false, false}},    // shadow: dark grey on black
        {0x8F, 16, {15, 0, false, true, false, false}},    // blinking bright white
        // 8 colours: bright as bold on the base colour.
        {0x1F, 8, {7, 4, true, false, false, false}},
        {0x74, 8, {1, 7, false, false, false, false}},     // alert: red on grey
        {0x3C, 8, {1, 6, true, false, false, false}},      // bright red on cyan
        // No colours: the monochrome adapter's look.
        {0x07, 0, {-1, -1, false, false, false, false}},   // normal
        {0x70, 0, {-1, -1, false, false, true, false}},    // reverse
        {0x30, 0, {-1, -1, false, false, true, false}},    // dark on light reads as reverse
        {0x1F, 0, {-1, -1, true, false, false, false}},    // bright on dark: bold
        {0x8F, 0, {-1, -1, true, true, false, false}},
        {0x00, 0, {-1, -1, false, false, false, true}},    // black on black: invisible
        {0x08, 0, {-1, -1, true, false, false, false}},
        // clang-format on
    };
    for (const auto& c : cases) {
        const TerminalStyle got = terminalStyleOf(c.attr, c.colours);
        EXPECT_EQ(got, c.style) << "attribute " << int(c.attr) << " with " << c.colours
                                << " colours: fg " << got.foreground << " bg " << got.background
                                << " bold " << got.bold << " blink " << got.blink << " reverse "
                                << got.reverse;
    }
}

}  // namespace
}  // namespace rtaf
