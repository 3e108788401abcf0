/*
 * Writes positioned text, the header's chapter and page fields, the status row and a shadowed
 * pop-up frame onto the session's text screen. The header and status writers widen the output area
 * to the whole screen, write in the bar colours, then put back the normal colours, the text window
 * and, for the header fields, the cursor. drawBox frames the box in the field colours and shades a
 * shadow in the shadow colours.
 */
#include "screen/output.h"

#include <algorithm>

#include "screen/colours.h"
#include "screen/number_text.h"
#include "session/session.h"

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

// The header writers save the cursor here because printAt moves it; the text window's writing
// position is restored afterwards.
SavedCursor rememberCursor(Session& s) { return {s.screen.cursorRow(), s.screen.cursorCol()}; }
void putCursorBack(Session& s, SavedCursor c) { s.screen.setCursor(c.row, c.col); }

// Re-writes the characters of a run of cells in the current colours.
void recolour(Session& s, int row, int firstCol, int lastCol) {
    // Columns are clamped to 1..80, so shadow cells left of column 1 are skipped.
    for (int col = std::max(firstCol, 1); col <= std::min(lastCol, 80); ++col) {
        s.screen.put(row, col, Cell{s.screen.at(row, col).ch, s.screen.attribute()});
    }
}

}  // namespace

void printAt(Session& s, std::string& text, int row, int col) {
    s.screen.setCursor(row, col);
    s.screen.write(text);
    text.clear();
}

// The temporary binds to the overload above, which empties it.
void printAt(Session& s, std::string&& text, int row, int col) { printAt(s, text, row, col); }

void releaseWindow(Session& s) { s.screen.setWindow(1, TextScreen::kRows); }
void restoreWindow(Session& s) { s.screen.setWindow(s.windowTop, s.windowBottom); }

void showStatus(Session& s, std::string& text) {
    holdClockEvent(s);
    releaseWindow(s);
    setBarColours(s);
    // The whole row is blanked first, so a shorter status leaves none of the old one; the text
    // starts at column 5.
    printAt(s, std::string(80, ' '), 25, 1);
    printAt(s, text, 25, 5);
    setNormalColours(s);
    restoreWindow(s);
    s.screen.setCursor(s.windowBottom, 1);
    releaseClockEvent(s);
}

void showStatus(Session& s, std::string&& text) { showStatus(s, text); }

void showChapter(Session& s, const std::string& title, const std::string& number) {
    holdClockEvent(s);
    releaseWindow(s);
    const SavedCursor cursor = rememberCursor(s);
    setBarColours(s);
    // Clears columns 24 to 58 before the title and number are written over them.
    printAt(s, std::string(35, ' '), 1, 24);
    // Centres the title around column 40: a 21-character title starts at 40 - 22 / 2 = 29.
    const int col = static_cast<int>(
        roundHalfEven(40.0 - (static_cast<double>(title.size()) + 1.0) / 2.0));
    // A title too long for the header is cut rather than wrapped onto row 2.
    std::string shown = title.substr(0, static_cast<std::size_t>(std::max(0, 81 - std::max(col, 1))));
    printAt(s, shown, 1, std::max(col, 1));
    // Each number keeps to its columns, clear of the clock at column 70.
    printAt(s, number.substr(0, 3), 1, 56);
    printAt(s, ":", 1, 59);
    setNormalColours(s);
    putCursorBack(s, cursor);
    restoreWindow(s);
    releaseClockEvent(s);
}

void showPageLine(Session& s, const std::string& page, const std::string& line) {
    holdClockEvent(s);
    releaseWindow(s);
    const SavedCursor cursor = rememberCursor(s);
    setBarColours(s);
    printAt(s, std::string(10, ' '), 1, 60);
    printAt(s, page.substr(0, 5), 1, 60);
    printAt(s, line.substr(0, 5), 1, 65);
    setNormalColours(s);
    putCursorBack(s, cursor);
    restoreWindow(s);
    releaseClockEvent(s);
}

void showCurrentChapter(Session& s) {
    // An out-of-range chapterNumber picks the first or last table row, while the number shown
    // stays unclamped.
    const int row = std::clamp<int>(s.chapterNumber, 0, kChapterRows - 1);
    showChapter(s, s.chapterTable[static_cast<std::size_t>(row)].title,
                numberText(s.chapterNumber));
}

BoxPlacement boxPlacement(int height, int width) {
    return {halfToEven(24 - height), halfToEven(80 - width)};
}

void drawBox(Session& s, int height, int width) {
    const SavedCursor cursor = rememberCursor(s);
    const auto [top, left] = boxPlacement(height, width);
    holdClockEvent(s);
    setFieldColours(s);
    // A width under 2 still gives frame rows of two characters.
    const auto inner = static_cast<std::size_t>(std::max(width - 2, 0));
    const auto frameRow = [inner](auto first, auto fill, auto last) {
        std::string line(inner + 2, static_cast<char>(fill));
        line.front() = static_cast<char>(first);
        line.back() = static_cast<char>(last);
        return line;
    };
    // The box takes height + 2 rows: the top edge, height side rows, then the bottom edge.
    printAt(s, frameRow(kDoubleTopLeft, kDoubleHorizontal, kDoubleTopRight), top, left);
    for (int row = top + 1; row <= top + height; ++row)
        printAt(s, frameRow(kDoubleVertical, ' ', kDoubleVertical), row, left);
    printAt(s, frameRow(kDoubleBottomLeft, kDoubleHorizontal, kDoubleBottomRight), top + height + 1,
            left);
    // The shadow keeps the characters under it and takes the shadow colours.
    setColours(s, scheme::kShadow);
    // With top 5, left 10, height 3, width 20: columns 8 and 9 on rows 6 to 9, then row 10 from
    // column 8 to 27.
    for (int row = top + 1; row <= top + height + 1; ++row) recolour(s, row, left - 2, left - 1);
    recolour(s, top + height + 2, left - 2, left + width - 3);
    setNormalColours(s);
    putCursorBack(s, cursor);
    releaseClockEvent(s);
}

void hideCursor(Session& s) { s.screen.setCursorVisible(false); }

void showCursorAt(Session& s, int row, int col) {
    s.screen.setCursor(row, col);
    s.screen.setCursorVisible(true);
}

}  // namespace rtaf
