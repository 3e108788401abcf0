/*
 * Checks the text screen through its public methods alone: the attribute byte made from a colour
 * pair, the parked cursor after a full row, scrolls that stay inside the output window, rectangle
 * scrolls in both directions, and that writing a text at once matches writing its characters. Each
 * test builds its own screen, so no state carries from one test to the next.
 */
#include "platform/text_screen.h"

#include <gtest/gtest.h>

namespace rtaf {
namespace {

TEST(TextScreen, AttributeByteTakesForegroundBackgroundAndBlink) {
    struct Case {
        int fg, bg;
        std::uint8_t attr;
    } cases[] = {{7, 0, 0x07}, {0, 3, 0x30}, {15, 1, 0x1F}, {31, 0, 0x8F}, {4, 7, 0x74}, {16, 7, 0xF0}};
    for (const auto& c : cases) EXPECT_EQ(makeAttribute(c.fg, c.bg), c.attr) << c.fg << " on " << c.bg;
}

TEST(TextScreen, FullRowDoesNotScrollUntilTheNextCharacter) {
    TextScreen screen;
    screen.setWindow(2, 24);
    screen.setCursor(24, 1);
    // Eighty characters from column 1 fill row 24 exactly and leave the cursor parked past the
    // edge of that same row, so nothing has scrolled yet.
    screen.write(std::string(80, 'a'));
    EXPECT_EQ(screen.cursorRow(), 24);
    EXPECT_EQ(screen.rowText(24), std::string(80, 'a'));
    screen.write("b");  // wraps: the window scrolls up
    EXPECT_EQ(screen.rowText(23), std::string(80, 'a'));
    EXPECT_EQ(screen.rowText(24)[0], 'b');
}

TEST(TextScreen, LineEndOnLastWindowRowScrollsOnlyTheWindow) {
    TextScreen screen;
    screen.put(1, 1, Cell{'H', 0x1F});
    screen.put(25, 1, Cell{'L', 0x1F});
    screen.setWindow(2, 24);
    screen.setCursor(2, 1);
    screen.write("top");
    screen.setCursor(24, 1);
    screen.write("bottom");
    // Row 24 is the window's last row, so the line end scrolls rows 2-24 up by one. Rows 1 and 25
    // lie outside the window and keep the cells that were put there directly.
    screen.newLine();
    EXPECT_EQ(screen.rowText(23).substr(0, 6), "bottom");
    EXPECT_EQ(screen.rowText(1)[0], 'H');
    EXPECT_EQ(screen.rowText(25)[0], 'L');
    EXPECT_EQ(screen.rowText(24), std::string(80, ' '));
    EXPECT_EQ(screen.cursorRow(), 24);
    EXPECT_EQ(screen.cursorCol(), 1);
}

TEST(TextScreen, RectangleScrollMovesRowsAndFillsWithAttribute) {
    TextScreen screen;
    for (int r = 1; r <= 5; ++r) screen.put(r, 2, Cell{static_cast<std::uint8_t>('0' + r), 7});
    // The rectangle is rows 2-4 and columns 2-3, moved up one row. Row 2 takes '3' and row 3 takes
    // '4'. The opened row 4 is blanked in 0x30, and row 5, outside the rectangle, keeps '5'.
    screen.scrollRect(2, 2, 4, 3, 1, 0x30);
    EXPECT_EQ(screen.at(2, 2).ch, '3');
    EXPECT_EQ(screen.at(3, 2).ch, '4');
    EXPECT_EQ(screen.at(4, 2), (Cell{' ', 0x30}));
    EXPECT_EQ(screen.at(5, 2).ch, '5');  // outside the rectangle
    // Moving down one row reverses this: '3' and '4' go back to rows 3 and 4, the blank row 4
    // drops out, and row 2 opens blank in 0x07.
    screen.scrollRect(2, 2, 4, 3, -1, 0x07);
    EXPECT_EQ(screen.at(2, 2), (Cell{' ', 0x07}));
    EXPECT_EQ(screen.at(3, 2).ch, '3');
    EXPECT_EQ(screen.at(4, 2).ch, '4');
    EXPECT_EQ(screen.at(1, 2).ch, '1');
    // A count of zero blanks the whole rectangle, as the BIOS does.
    screen.scrollRect(2, 2, 4, 3, 0, 0x07);
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(screen.at(r, 2).ch, ' ');
}

// Writing a text at once leaves the screen as writing it character by
// character does: wraps, window scrolls and the last row's scroll included.
TEST(TextScreen, WritingATextEqualsWritingItsCharacters) {
    struct Case {
        int top, bottom, row, col;
        std::size_t length;
    } cases[] = {{1, 25, 1, 1, 0}, {2, 24, 24, 75, 200}, {1, 25, 25, 1, 81}, {5, 9, 3, 40, 900}, {1, 25, 10, 80, 1}};
    for (const auto& c : cases) {
        TextScreen whole;
        TextScreen single;
        for (TextScreen* screen : {&whole, &single}) {
            screen->setWindow(c.top, c.bottom);
            screen->setCursor(c.row, c.col);
            screen->setColour(14, 1);
        }
        std::string text;
        // The characters cycle through the 90 bytes from '!' to 'z', so no control byte is ever
        // written.
        for (std::size_t i = 0; i < c.length; ++i) text.push_back(static_cast<char>('!' + i % 90));
        whole.write(text);
        for (char ch : text) single.writeChar(static_cast<std::uint8_t>(ch));
        for (int r = 1; r <= TextScreen::kRows; ++r) {
            for (int col = 1; col <= TextScreen::kCols; ++col) {
                // ASSERT_EQ leaves the test at the first cell that differs, so a mismatch reports
                // one row and column instead of up to 2000 failures.
                ASSERT_EQ(whole.at(r, col), single.at(r, col)) << "row " << r << " column " << col;
            }
        }
        EXPECT_EQ(whole.cursorRow(), single.cursorRow());
        EXPECT_EQ(whole.cursorCol(), single.cursorCol());
    }
}

}  // namespace
}  // namespace rtaf
