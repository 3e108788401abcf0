/*
 * Saves and restores the characters under a centred pop-up area of the 80 by 24 screen, keeping
 * one string per screen row in the session, and scrolls a rectangle of the screen. Save and
 * restore must be given the same height and width so that regionFor yields the same area. Only
 * characters are kept, not colours, and restoreRegion empties the saved rows afterwards.
 */
#include "screen/regions.h"

#include "screen/colours.h"
#include "screen/number_text.h"
#include "screen/output.h"
#include "session/session.h"

namespace rtaf {

Region regionFor(int height, int width) {
    const int bigHeight = height + 4;
    const int bigWidth = width + 4;
    // Bounds are inclusive: for height 3 and width 50 the area is 7 by 54, so 8 rows of 55
    // characters are saved and written back.
    const int top = halfToEven(24 - bigHeight);
    const int left = halfToEven(80 - bigWidth);
    return {top, left, top + bigHeight, left + bigWidth};
}

void saveRegion(Session& s, int height, int width) {
    const Region r = regionFor(height, width);
    holdClockEvent(s);
    if (s.savedRows.size() < TextScreen::kRows + 1) s.savedRows.resize(TextScreen::kRows + 1);
    for (int row = r.top; row <= r.bottom; ++row) {
        std::string& saved = s.savedRows[static_cast<std::size_t>(row)];
        saved.clear();
        for (int col = r.left; col <= r.right; ++col)
            saved.push_back(static_cast<char>(s.screen.at(row, col).ch));
    }
    releaseClockEvent(s);
}

void restoreRegion(Session& s, int height, int width) {
    const Region r = regionFor(height, width);
    holdClockEvent(s);
    setNormalColours(s);
    for (int row = r.top; row <= r.bottom; ++row)
        printAt(s, s.savedRows[static_cast<std::size_t>(row)], row, r.left);
    s.savedRows.assign(TextScreen::kRows + 1, std::string());
    s.screen.setCursor(s.windowBottom, 1);
    releaseClockEvent(s);
}

void scrollWindow(Session& s, int top, int left, int bottom, int right, int lines,
                  std::uint8_t attribute) {
    s.screen.scrollRect(top, left, bottom, right, lines, attribute);
}

}  // namespace rtaf
