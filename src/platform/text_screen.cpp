#include "platform/text_screen.h"

#include <algorithm>

namespace rtaf {

std::uint8_t makeAttribute(int foreground, int background) {
    const int blink = (foreground & 16) ? 0x80 : 0;
    return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) | blink);
}

TextScreen::TextScreen() = default;

void TextScreen::setCursor(int row, int col) {
    cursorRow_ = std::clamp(row, 1, kRows);
    cursorCol_ = std::clamp(col, 1, kCols);
    ++version_;
}

void TextScreen::setWindow(int top, int bottom) {
    top = std::clamp(top, 1, kRows);
    bottom = std::clamp(bottom, top, kRows);
    windowTop_ = top;
    windowBottom_ = bottom;
}

void TextScreen::setColour(int foreground, int background) {
    attribute_ = makeAttribute(foreground, background);
}

void TextScreen::write(std::string_view text) {
    for (char c : text) writeChar(static_cast<std::uint8_t>(c));
}

void TextScreen::writeChar(std::uint8_t ch) {
    if (cursorCol_ > kCols) {
        // The previous character filled the row: only now does the cursor wrap.
        newLine();
    }
    cells_[cursorRow_ - 1][cursorCol_ - 1] = Cell{ch, attribute_};
    ++cursorCol_;
    ++version_;
}

void TextScreen::newLine() {
    cursorCol_ = 1;
    if (cursorRow_ == windowBottom_) {
        scrollWindowUp();
    } else if (cursorRow_ < kRows) {
        ++cursorRow_;
    }
    ++version_;
}

void TextScreen::scrollWindowUp() {
    // The opened row takes the colour of the cell at the cursor, as the BIOS does.
    const std::uint8_t attr = cells_[cursorRow_ - 1][0].attr;
    scrollRect(windowTop_, 1, windowBottom_, kCols, 1, attr);
}

const Cell& TextScreen::at(int row, int col) const {
    return cells_[std::clamp(row, 1, kRows) - 1][std::clamp(col, 1, kCols) - 1];
}

void TextScreen::put(int row, int col, Cell cell) {
    if (row < 1 || row > kRows || col < 1 || col > kCols) return;
    cells_[row - 1][col - 1] = cell;
    ++version_;
}

void TextScreen::scrollRect(int top, int left, int bottom, int right, int lines,
                            std::uint8_t attr) {
    top = std::clamp(top, 1, kRows);
    bottom = std::clamp(bottom, 1, kRows);
    left = std::clamp(left, 1, kCols);
    right = std::clamp(right, 1, kCols);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    const Cell blank{' ', attr};
    int n = lines < 0 ? -lines : lines;
    if (n == 0 || n >= height) {
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c) cells_[r - 1][c - 1] = blank;
        ++version_;
        return;
    }
    if (lines > 0) {
        for (int r = top; r <= bottom - n; ++r)
            for (int c = left; c <= right; ++c) cells_[r - 1][c - 1] = cells_[r - 1 + n][c - 1];
        for (int r = bottom - n + 1; r <= bottom; ++r)
            for (int c = left; c <= right; ++c) cells_[r - 1][c - 1] = blank;
    } else {
        for (int r = bottom; r >= top + n; --r)
            for (int c = left; c <= right; ++c) cells_[r - 1][c - 1] = cells_[r - 1 - n][c - 1];
        for (int r = top; r < top + n; ++r)
            for (int c = left; c <= right; ++c) cells_[r - 1][c - 1] = blank;
    }
    ++version_;
}

void TextScreen::clear() {
    for (auto& row : cells_) row.fill(Cell{' ', attribute_});
    cursorRow_ = 1;
    cursorCol_ = 1;
    ++version_;
}

std::string TextScreen::rowText(int row) const {
    std::string text;
    text.reserve(kCols);
    for (const Cell& cell : cells_[std::clamp(row, 1, kRows) - 1])
        text.push_back(static_cast<char>(cell.ch));
    return text;
}

}  // namespace rtaf
