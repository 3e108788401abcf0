/*
 * Decides which row a 24-row terminal hides, keeping the last choice while that row is blank.
 */
#include "platform/short_terminal.h"

namespace rtaf {

bool rowIsBlank(const TextScreen& screen, int row) {
    for (int c = 1; c <= TextScreen::kCols; ++c) {
        const std::uint8_t ch = screen.at(row, c).ch;
        // Cells holding 0, a space or 255 count as blank whatever their colour.
        if (ch != 0 && ch != ' ' && ch != 255) return false;
    }
    return true;
}

int leftOutRow(const TextScreen& screen, int lastLeftOut) {
    const int top = 1;
    const int bottom = TextScreen::kRows;
    // Keeps the last layout only when it was row 1 or 25 and that row is still blank; otherwise it
    // follows the window.
    if ((lastLeftOut == top || lastLeftOut == bottom) && rowIsBlank(screen, lastLeftOut)) return lastLeftOut;
    return screen.windowBottom() < bottom ? bottom : top;
}

}  // namespace rtaf
