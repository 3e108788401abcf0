/*
 * Saves the characters under a pop-up frame and writes them back later. Both functions work on a
 * region that regionFor derives from the frame's size. saveRegion copies each region row's
 * characters into Display::savedRows, indexed by screen row. restoreRegion prints them back in
 * normal colours, then empties every saved row, so calls must pair save before restore with the
 * same size. scrollWindow hands a rectangle to the screen's scroll.
 */
#include "ui/regions.h"

#include "core/number_text.h"
#include "ui/colours.h"
#include "ui/display.h"
#include "ui/output.h"

namespace rtaf {

Region regionFor(int height, int width) {
    const int bigHeight = height + 4;
    const int bigWidth = width + 4;
    // Example: a 14-by-25 frame gives a 18-by-29 area; 24 - 18 = 6 halves to top 3, 80 - 29 = 51
    // halves to 25.5, rounded to 26, so the region spans rows 3 to 21 and columns 26 to 55, both
    // ends included.
    const int top = halfToEven(24 - bigHeight);
    const int left = halfToEven(80 - bigWidth);
    return {top, left, top + bigHeight, left + bigWidth};
}

void saveRegion(Display& d, int height, int width) {
    const Region r = regionFor(height, width);
    holdClockEvent(d.traps);
    // One slot per screen row, with index 0 unused, so a screen row number indexes savedRows
    // directly.
    if (d.savedRows.size() < TextScreen::kRows + 1) d.savedRows.resize(TextScreen::kRows + 1);
    for (int row = r.top; row <= r.bottom; ++row) {
        std::string& saved = d.savedRows[static_cast<std::size_t>(row)];
        saved.clear();
        for (int col = r.left; col <= r.right; ++col)
            saved.push_back(static_cast<char>(d.screen.at(row, col).ch));
    }
    releaseClockEvent(d.traps);
}

void restoreRegion(Display& d, int height, int width) {
    const Region r = regionFor(height, width);
    holdClockEvent(d.traps);
    setNormalColours(d);
    for (int row = r.top; row <= r.bottom; ++row)
        printAt(d, d.savedRows[static_cast<std::size_t>(row)], row, r.left);
    // Every slot is emptied, so the next save starts from blank rows.
    d.savedRows.assign(TextScreen::kRows + 1, std::string());
    d.screen.setCursor(d.windowBottom, 1);
    releaseClockEvent(d.traps);
}

void scrollWindow(Display& d, int top, int left, int bottom, int right, int lines,
                  std::uint8_t attribute) {
    d.screen.scrollRect(top, left, bottom, right, lines, attribute);
}

}  // namespace rtaf
