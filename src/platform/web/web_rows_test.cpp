/*
 * Checks that neighbouring cells of one attribute share a run with their glyphs in UTF-8, that a
 * visible cursor makes a one-cell run, and that WebScreenCopy sends all rows first and afterwards
 * only the changed ones.
 */
#include "platform/web/web_rows.h"

#include <gtest/gtest.h>

namespace rtaf {
namespace {

TEST(WebRowsTest, CellsOfOneLookFormOneRunOfUnicodeGlyphs) {
    TextScreen screen;
    screen.setCursorVisible(false);
    screen.put(3, 1, Cell{0xC9, 0x1E});  // ╔ yellow on blue
    screen.put(3, 2, Cell{0xCD, 0x1E});  // ═
    screen.put(3, 3, Cell{'<', 0x9F});   // blinking white on blue
    screen.put(3, 4, Cell{0x00, 0x07});  // a zero byte shows as a blank
    const std::vector<WebRun> runs = webRowRuns(screen, 3);
    // Columns 1-2 share an attribute, column 3 differs, and columns 4-80 share 0x07, which is why
    // the last run holds 77 spaces.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], (WebRun{0x1E, false, "\xE2\x95\x94\xE2\x95\x90"}));
    EXPECT_EQ(runs[1], (WebRun{0x9F, false, "<"}));
    EXPECT_EQ(runs[2].text, std::string(77, ' '));

    const std::string html = webRowHtml(runs);
    // The text is cut at the first ten spaces, so this covers the first two spans and the opening
    // tag of the third; the '<' comes out escaped.
    EXPECT_EQ(
        html.substr(0, html.find(std::string(10, ' '))),
        "<span class=\"f14 b1\">\xE2\x95\x94\xE2\x95\x90</span><span class=\"f15 b1 k\">&lt;</span>"
        "<span class=\"f7 b0\">");
}

TEST(WebRowsTest, VisibleCursorIsACellOfItsOwn) {
    TextScreen screen;
    screen.setCursor(5, 10);
    std::vector<WebRun> runs = webRowRuns(screen, 5);
    // Cursor at column 10: nine cells before it, the cursor cell, then columns 11-80.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text.size(), 9u);
    EXPECT_TRUE(runs[1].cursor);
    EXPECT_EQ(runs[1].text, " ");
    // The cursor is on row 5, so row 4 stays a single run.
    EXPECT_EQ(webRowRuns(screen, 4).size(), 1u);

    screen.setCursorVisible(false);
    EXPECT_EQ(webRowRuns(screen, 5).size(), 1u);
    screen.setCursorVisible(true);
    screen.setCursor(5, 1);
    screen.write(std::string(80, '-'));  // a full row parks the cursor past the edge: on no cell
    ASSERT_EQ(screen.cursorCol(), 81);
    EXPECT_EQ(webRowRuns(screen, 5).size(), 1u);
}

TEST(WebRowsTest, UpdateSendsOnlyTheRowsThatChanged) {
    TextScreen screen;
    screen.setCursorVisible(false);
    WebScreenCopy copy;
    // Nothing is known yet, so all 25 rows are sent; an unchanged screen then sends none.
    EXPECT_EQ(copy.update(screen).size(), 25u);
    EXPECT_TRUE(copy.update(screen).empty());

    screen.put(7, 40, Cell{'x', 0x07});
    screen.put(25, 1, Cell{' ', 0x70});  // a blank of another colour is a change too
    const auto changed = copy.update(screen);
    // Rows come back in ascending order.
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].row, 7);
    EXPECT_EQ(changed[1].row, 25);

    copy.forget();
    EXPECT_EQ(copy.update(screen).size(), 25u);
}

}  // namespace
}  // namespace rtaf
