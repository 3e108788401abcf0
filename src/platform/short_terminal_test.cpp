/*
 * Tests which row a 24-row terminal leaves out for various window ends, header and legend texts,
 * and previous choices, and which cells count as blank.
 */
#include "platform/short_terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace rtaf {
namespace {

// A lastLeftOut of 0 matches neither row 1 nor row 25, so those cases check the first choice made
// from the window alone.
TEST(ShortTerminal, LeavesOutTheRowTheWindowDoesNotNeed) {
    struct Case {
        const char* what;
        int windowBottom;
        std::string top;     // row 1
        std::string bottom;  // row 25
        int lastLeftOut;
        int leftOut;
    } cases[] = {
        {"reading with the legend", 24, "HEADER", "F1=HELP", 25, 25},
        {"a notice under a section screen", 24, "CONTENTS", "F3 to return", 25, 25},
        {"the legend back after the header was left out", 24, "HEADER", "F1=HELP", 1, 25},
        {"reading with the legend hidden", 25, "HEADER", "text", 25, 1},
        {"a message where the legend was", 25, "HEADER", "Can't use that key.", 25, 1},
        // Blank rows keep the layout, whichever the window would choose.
        {"the legend just hidden, its row still empty", 25, "HEADER", "", 25, 25},
        {"an empty text line scrolls onto the bottom row", 25, "HEADER", "", 1, 1},
        {"the title screen, no header yet", 25, "", "", 25, 25},
        {"the name prompt on a hidden legend's row", 25, "", "Please enter your name", 25, 1},
        {"the title's top row, nothing below", 25, "TITLE", "", 25, 25},
        {"a blank header while the window ends above the bottom", 24, "", "F1=HELP", 1, 1},
        // The first choice, before anything was left out.
        {"nothing left out yet", 25, "HEADER", "text", 0, 1},
        {"nothing left out yet, legend shown", 24, "HEADER", "F1=HELP", 0, 25},
    };
    // Each case writes its top and bottom text at column 5 of rows 1 and 25; an empty string
    // leaves the row blank. It then sets the window to rows 2 through windowBottom before asking
    // for the row to leave out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextScreen screen;
        screen.setCursor(1, 5);
        screen.write(c.top);
        screen.setCursor(25, 5);
        screen.write(c.bottom);
        screen.setWindow(2, c.windowBottom);
        EXPECT_EQ(leftOutRow(screen, c.lastLeftOut), c.leftOut);
    }
}

// Row 3 holds spaces in a colour, row 4 a single cell 255 with a colour, and row 5 an 'x' in its
// last column, so the edge column counts too.
TEST(ShortTerminal, BlankRowsHoldOnlyBlanksWhateverTheirColour) {
    TextScreen screen;
    screen.setColour(15, 1);
    screen.setCursor(3, 1);
    screen.write(std::string(80, ' '));
    screen.put(4, 1, Cell{255, 0x1F});
    screen.put(5, 80, Cell{'x', 0x07});
    EXPECT_TRUE(rowIsBlank(screen, 3));
    EXPECT_TRUE(rowIsBlank(screen, 4));
    EXPECT_FALSE(rowIsBlank(screen, 5));
}

}  // namespace
}  // namespace rtaf
