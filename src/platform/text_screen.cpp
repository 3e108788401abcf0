/*
 * Keeps a fixed grid of character cells addressed by 1-based row and column, together with a
 * current attribute, a cursor and a scroll window. Writes, cursor moves, puts, scrolls and clears
 * bump version_ so a reader can notice change; setWindow and setColour leave it alone. After a row
 * fills, the cursor column sits at kCols + 1, and only the next write or writeChar wraps it
 * through newLine. newLine scrolls the window when the cursor is on its bottom row.
 */
#include "platform/text_screen.h"

#include <algorithm>

namespace rtaf {

// Bits 0-3 hold the foreground and 4-6 the background, and foreground bit 16 becomes the blink bit
// 0x80: foreground 17 on background 4 gives 0x01 | 0x40 | 0x80 = 0xC1.
std::uint8_t makeAttribute(int foreground, int background) {
    const int blink = (foreground & 16) ? 0x80 : 0;
    return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) | blink);
}

TextScreen::TextScreen() = default;

void TextScreen::setCursor(int row, int col) {
    // Clamping means setCursor never produces the pending-wrap column kCols + 1.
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
    // As writeChar for each character, a row's worth at a time.
    while (!text.empty()) {
        if (cursorCol_ > kCols) newLine();
        // count is what fits before the row's end: with the cursor at column kCols - 2, three
        // characters go in this pass and the rest wrap.
        const std::size_t count = std::min(text.size(), static_cast<std::size_t>(kCols - cursorCol_ + 1));
        Cell* out = &cells_[static_cast<std::size_t>(cursorRow_ - 1)][static_cast<std::size_t>(cursorCol_ - 1)];
        for (std::size_t i = 0; i < count; ++i) out[i] = Cell{static_cast<std::uint8_t>(text[i]), attribute_};
        cursorCol_ += static_cast<int>(count);
        text.remove_prefix(count);
        ++version_;
    }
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
    // Below the window the cursor moves down to the last row, where it stays without scrolling.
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
    // A rectangle clamped to nothing is left alone, without bumping version_.
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    const Cell blank{' ', attr};
    const auto width = static_cast<std::size_t>(right - left + 1);
    // Row by row, as whole runs of cells: a window scroll is done on every
    // line the reader steps.
    const auto run = [&](int row) { return cells_[static_cast<std::size_t>(row - 1)].data() + (left - 1); };
    const auto blankRows = [&](int from, int to) {
        for (int r = from; r <= to; ++r) std::fill_n(run(r), width, blank);
    };
    const int n = lines < 0 ? -lines : lines;
    if (n == 0 || n >= height) {
        blankRows(top, bottom);
    } else if (lines > 0) {
        for (int r = top; r <= bottom - n; ++r) std::copy_n(run(r + n), width, run(r));
        blankRows(bottom - n + 1, bottom);
    } else {
        // Downward copies run bottom-up so no source row is overwritten before it is read.
        for (int r = bottom; r >= top + n; --r) std::copy_n(run(r - n), width, run(r));
        blankRows(top, top + n - 1);
    }
    ++version_;
}

void TextScreen::clear() {
    // Fills with the current attribute, not the default.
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
