#include "reading/page_view.h"

#include <algorithm>

#include "book/book.h"
#include "book/book_file.h"
#include "core/number_text.h"
#include "reading/block_loading.h"
#include "reading/line_render.h"
#include "session/session.h"
#include "ui/display.h"
#include "ui/output.h"
#include "ui/regions.h"

namespace rtaf {

namespace {

void drawLine(Session& s, bool backward) {
    std::string visibleText;
    renderLine(s, backward, visibleText);
    stepPageLine(s, backward);
    const int width = kWindowRight - kWindowLeft + 1;
    // A line longer than the window is cut at its edge, never wrapped.
    if (static_cast<int>(visibleText.size()) > width) visibleText.resize(static_cast<std::size_t>(width));
    const std::uint8_t attr = s.display.screen.at(s.display.windowBottom, 1).attr;
    // A forward line takes the blank row the hidden legend left; moving back,
    // the scroll pushes that row out.
    const bool intoBlankRow = !backward && s.view.bottomRowBlank;
    s.view.bottomRowBlank = false;
    if (!intoBlankRow)
        scrollWindow(s.display, kWindowTop, kWindowLeft, s.display.windowBottom, kWindowRight, backward ? -1 : 1, attr);
    printAt(s.display, visibleText, backward ? kWindowTop : s.display.windowBottom, 1);
    showPageLine(s.display, numberText(s.view.pageNumber), numberText(s.view.pageLine));
}

// Moves the page counters back by one line, as they stand after a forward
// line: the page-mark line counts with the next page, so leaving it for the
// line above steps the page back.
void stepCounterBack(Session& s) {
    if (s.view.pageLine == kLinesPerPage) s.view.pageNumber = static_cast<std::int16_t>(s.view.pageNumber - 1);
    stepPageLine(s, true);
}

// Whether line nextLine can be drawn: its closing CR is in the block.
bool lineAvailable(const Session& s) { return s.view.nextLine >= 1 && s.view.nextLine < s.book.lineCount; }

void updatePosition(Session& s, int k) {
    if (k >= 1 && k <= s.book.lineCount) s.view.positionOffset = s.book.blockOffset + s.book.lineIndex[static_cast<std::size_t>(k)];
}

}  // namespace

void showForward(Session& s) {
    if (s.view.movingBack) {
        s.view.movingBack = false;
        turnPageCounter(s, false);
    }
    for (int count = 0; count < s.view.linesToDraw; ++count) {
        if (!lineAvailable(s) && !s.book.blockAtEnd) fitNextLine(s);
        // Past the last line of the book there is nothing more to show.
        if (!lineAvailable(s)) break;
        drawLine(s, false);
        if (s.view.nextLine + 1 >= s.book.lineCount && !s.book.blockAtEnd) loadNextBlock(s);
        ++s.view.nextLine;
    }
    updatePosition(s, s.view.nextLine);
}

void showBackward(Session& s) {
    if (!s.view.movingBack) {
        s.view.movingBack = true;
        turnPageCounter(s, true);
    }
    for (int count = 0; count < s.view.linesToDraw; ++count) {
        if (!lineAvailable(s)) break;
        drawLine(s, true);
        if (s.view.nextLine == 1) {
            if (loadPreviousBlock(s)) {
                // Line 1 of the text is on the top row: nothing lies above it.
                s.view.nextLine = 0;
                break;
            }
            s.view.nextLine = s.book.lineCount;
        }
        --s.view.nextLine;
    }
    updatePosition(s, s.view.nextLine + 1);
}

namespace {

// Returns whether the book is shorter than the window: the window is then
// blank, for its lines to scroll in from the foot.
bool fitJumpToBookEnd(Session& s) {
    const int drawable = s.book.lineCount - s.view.nextLine;
    if (!s.book.blockAtEnd || drawable >= s.view.linesToDraw || s.book.lineCount < 1) return false;
    if (s.book.blockOffset <= kTextStart) {
        // The block holds the whole text: the jump is drawn from as far back
        // as the window reaches.
        const int first = std::max(1, s.book.lineCount - s.view.linesToDraw);
        for (int k = s.view.nextLine; k > first; --k) stepCounterBack(s);
        s.view.nextLine = static_cast<std::int16_t>(first);
        // A book shorter than the window stands at its foot, blank rows
        // above, as when it was opened; the old lines must not show there.
        if (s.book.lineCount - first >= s.view.linesToDraw) return false;
        scrollWindow(s.display, kWindowTop, kWindowLeft, s.display.windowBottom, kWindowRight, 0, s.display.screen.at(s.display.windowBottom, 1).attr);
        return true;
    }
    // The jump's first line, by the file offset of the line end that opens it.
    const std::int64_t jumpLineEnd = s.book.blockOffset + s.book.lineIndex[static_cast<std::size_t>(s.view.nextLine)];
    const std::int32_t jumpBlock = s.book.blockOffset;
    const std::int64_t from = std::max<std::int64_t>(kTextStart, bookFileSize(s.book) - kBlockSize + 1);
    s.view.jumpOffset = static_cast<std::int32_t>(from);
    loadBlock(s);
    while (!s.book.blockAtEnd && s.book.lineCount > 1) {
        // The book's last block holds more line ends than the index: it is
        // read from a line end far enough on for the index to reach the end.
        s.view.jumpOffset = s.book.blockOffset + s.book.lineIndex[static_cast<std::size_t>(s.book.lineCount / 2)] - 1;
        loadBlock(s);
    }
    int jumpLine = 0;
    for (int k = 1; k <= s.book.lineCount && jumpLine == 0; ++k) {
        if (s.book.blockOffset + s.book.lineIndex[static_cast<std::size_t>(k)] == jumpLineEnd) jumpLine = k;
    }
    const int first = std::max(1, s.book.lineCount - s.view.linesToDraw);
    if (jumpLine == 0 || !s.book.blockAtEnd || first >= jumpLine) {
        // A block that does not hold both the jump and the book's end (more
        // lines than the index takes): the jump is drawn as it was asked for.
        s.view.jumpOffset = jumpBlock;
        loadBlock(s);
        return false;
    }
    for (int k = jumpLine; k > first; --k) stepCounterBack(s);
    s.view.nextLine = static_cast<std::int16_t>(first);
    return false;
}

}  // namespace

void showJump(Session& s) {
    // The go-to numbered the jump's lines for drawing forward; the counters
    // must not turn from the edge an earlier walk back left them at.
    s.view.movingBack = false;
    const bool keepBlankRow = fitJumpToBookEnd(s) && s.view.bottomRowBlank;
    showForward(s);
    if (keepBlankRow) {
        // The hidden legend's blank row stays below a short book, as it was
        // before the jump: nothing lies below the book's last line to fill it.
        scrollWindow(s.display, kWindowTop, kWindowLeft, s.display.windowBottom, kWindowRight, 1, s.display.screen.at(s.display.windowBottom, 1).attr);
        s.view.bottomRowBlank = true;
    }
}

void reachLineBelowWindow(Session& s) {
    if (!s.view.movingBack || s.book.blockAtEnd || s.view.nextLine < 1) return;
    if (s.view.nextLine + windowLines(s) + 1 < s.book.lineCount) return;
    startBlockAtLine(s, s.view.nextLine);
    s.view.nextLine = 1;
}

int windowLines(const Session& s) { return s.display.windowBottom - 1 - (s.view.bottomRowBlank ? 1 : 0); }

void uncoverBottomRow(Session& s) { s.view.bottomRowBlank = true; }

void fillBlankRow(Session& s) {
    if (!s.view.bottomRowBlank) return;
    const int turn = windowLines(s) + 1;
    const int below = s.view.movingBack ? s.view.nextLine + turn : s.view.nextLine;
    const int above = s.view.movingBack ? s.view.nextLine : s.view.nextLine - turn;
    s.view.linesToDraw = 1;
    if (below >= 1 && below < s.book.lineCount) {
        s.view.nextLine = static_cast<std::int16_t>(below);
        showForward(s);
    } else if (above >= 1 && above < s.book.lineCount) {
        s.view.nextLine = static_cast<std::int16_t>(above);
        showBackward(s);
    }
}

void coverBottomRow(Session& s) {
    if (s.view.bottomRowBlank) {
        s.view.bottomRowBlank = false;
        return;
    }
    // Moving back, nextLine is the line above the window, which stays; moving
    // forward it is the line below, which is now the one under the legend.
    if (s.view.movingBack || s.view.nextLine <= 1) return;
    --s.view.nextLine;
    updatePosition(s, s.view.nextLine);
    // The header follows the window's bottom row.
    if (holdsLastPageMark(s, s.view.nextLine)) {
        stepPageLine(s, true);
    } else {
        stepCounterBack(s);
    }
    showPageLine(s.display, numberText(s.view.pageNumber), numberText(s.view.pageLine));
}

}  // namespace rtaf
