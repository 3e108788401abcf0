/*
 * Writes text at fixed places on the text screen: plain positioned output, status row 25, the
 * chapter and page fields of header row 1, and centred double-line boxes with a shadow. The header
 * and status writers widen the window to the whole screen and switch to bar colours. On the way
 * out they set the normal colours and the text window back, so the page view's scrolling region is
 * as it was. printAt moves the cursor to the start point and writes from there.
 */
#include "ui/output.h"

#include <algorithm>

#include "core/number_text.h"
#include "ui/colours.h"
#include "ui/display.h"

namespace rtaf {

namespace {

constexpr std::uint8_t kDoubleTopLeft = 201;
constexpr std::uint8_t kDoubleTopRight = 187;
constexpr std::uint8_t kDoubleBottomLeft = 200;
constexpr std::uint8_t kDoubleBottomRight = 188;
constexpr std::uint8_t kDoubleHorizontal = 205;
constexpr std::uint8_t kDoubleVertical = 186;

struct SavedCursor {
    int row;
    int col;
};

SavedCursor rememberCursor(Display& d) { return {d.screen.cursorRow(), d.screen.cursorCol()}; }
void putCursorBack(Display& d, SavedCursor c) { d.screen.setCursor(c.row, c.col); }

// Re-writes the characters of a run of cells in the current colours.
void recolour(Display& d, int row, int firstCol, int lastCol) {
    // Columns are clamped to 1 to 80, so a shadow whose left edge lies at left - 2 stays on the
    // screen.
    for (int col = std::max(firstCol, 1); col <= std::min(lastCol, 80); ++col) {
        d.screen.put(row, col, Cell{d.screen.at(row, col).ch, d.screen.attribute()});
    }
}

}  // namespace

void printAt(Display& d, std::string& text, int row, int col) {
    d.screen.setCursor(row, col);
    d.screen.write(text);
    text.clear();
}

void printAt(Display& d, std::string&& text, int row, int col) { printAt(d, text, row, col); }

void releaseWindow(Display& d) { d.screen.setWindow(1, TextScreen::kRows); }
void restoreWindow(Display& d) { d.screen.setWindow(kWindowTop, d.windowBottom); }

void showStatus(Display& d, std::string& text) {
    holdClockEvent(d.traps);
    releaseWindow(d);
    setBarColours(d);
    // Blanking the whole row first gives every column the bar colours, not only the columns the
    // text covers.
    printAt(d, std::string(80, ' '), 25, 1);
    printAt(d, text, 25, 5);
    setNormalColours(d);
    restoreWindow(d);
    // Parks the cursor at the start of the window's bottom row for whatever is written next.
    d.screen.setCursor(d.windowBottom, 1);
    releaseClockEvent(d.traps);
}

void showStatus(Display& d, std::string&& text) { showStatus(d, text); }

void showChapter(Display& d, const std::string& title, const std::string& number) {
    holdClockEvent(d.traps);
    releaseWindow(d);
    const SavedCursor cursor = rememberCursor(d);
    setBarColours(d);
    printAt(d, std::string(35, ' '), 1, 24);
    // Centres on column 40: a 10-character title gives 40 - 5.5 = 34.5, rounded half to even to
    // 34.
    const int col = static_cast<int>(
        roundHalfEven(40.0 - (static_cast<double>(title.size()) + 1.0) / 2.0));
    // A title too long for the header is cut rather than wrapped onto row 2.
    std::string shown = title.substr(0, static_cast<std::size_t>(std::max(0, 81 - std::max(col, 1))));
    printAt(d, shown, 1, std::max(col, 1));
    // Each number keeps to its columns, clear of the clock at column 70.
    printAt(d, number.substr(0, 3), 1, 56);
    printAt(d, ":", 1, 59);
    setNormalColours(d);
    putCursorBack(d, cursor);
    restoreWindow(d);
    releaseClockEvent(d.traps);
}

void showPageLine(Display& d, const std::string& page, const std::string& line) {
    holdClockEvent(d.traps);
    releaseWindow(d);
    const SavedCursor cursor = rememberCursor(d);
    setBarColours(d);
    printAt(d, std::string(10, ' '), 1, 60);
    printAt(d, page.substr(0, 5), 1, 60);
    printAt(d, line.substr(0, 5), 1, 65);
    setNormalColours(d);
    putCursorBack(d, cursor);
    restoreWindow(d);
    releaseClockEvent(d.traps);
}

BoxPlacement boxPlacement(int height, int width) {
    // Centred in 24 rows and 80 columns with halfToEven: a 15-row box gets top 4 from 24 - 15 = 9,
    // and a 25-wide box gets left 28 from 55.
    return {halfToEven(24 - height), halfToEven(80 - width)};
}

void drawBox(Display& d, int height, int width) {
    const SavedCursor cursor = rememberCursor(d);
    const auto [top, left] = boxPlacement(height, width);
    holdClockEvent(d.traps);
    setFieldColours(d);
    // A width below 2 still gives a two-cell row that holds only the corners.
    const auto inner = static_cast<std::size_t>(std::max(width - 2, 0));
    const auto frameRow = [inner](auto first, auto fill, auto last) {
        std::string line(inner + 2, static_cast<char>(fill));
        line.front() = static_cast<char>(first);
        line.back() = static_cast<char>(last);
        return line;
    };
    printAt(d, frameRow(kDoubleTopLeft, kDoubleHorizontal, kDoubleTopRight), top, left);
    for (int row = top + 1; row <= top + height; ++row)
        printAt(d, frameRow(kDoubleVertical, ' ', kDoubleVertical), row, left);
    printAt(d, frameRow(kDoubleBottomLeft, kDoubleHorizontal, kDoubleBottomRight), top + height + 1,
            left);
    // The shadow keeps the characters under it and takes the shadow colours.
    setColours(d, scheme::kShadow);
    // The shadow lies two columns left of the frame, from row top + 1 down to the bottom frame
    // row, and the row below runs from left - 2 to two columns short of the right edge.
    for (int row = top + 1; row <= top + height + 1; ++row) recolour(d, row, left - 2, left - 1);
    recolour(d, top + height + 2, left - 2, left + width - 3);
    setNormalColours(d);
    putCursorBack(d, cursor);
    releaseClockEvent(d.traps);
}

void hideCursor(Display& d) { d.screen.setCursorVisible(false); }

void showCursorAt(Display& d, int row, int col) {
    d.screen.setCursor(row, col);
    d.screen.setCursorVisible(true);
}

}  // namespace rtaf
