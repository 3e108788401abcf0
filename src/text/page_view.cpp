#include "text/page_view.h"

#include <algorithm>

#include "screen/number_text.h"
#include "screen/output.h"
#include "screen/regions.h"
#include "session/session.h"
#include "text/book_file.h"
#include "text/line_render.h"

namespace rtaf {

namespace {

void drawLine(Session& s, bool backward) {
    std::string visibleText;
    renderLine(s, backward, visibleText);
    stepPageLine(s, backward);
    const int width = s.windowRight - s.windowLeft + 1;
    // A line longer than the window is cut at its edge, never wrapped.
    if (static_cast<int>(visibleText.size()) > width) visibleText.resize(static_cast<std::size_t>(width));
    const std::uint8_t attr = s.screen.at(s.windowBottom, 1).attr;
    // A forward line takes the blank row the hidden legend left; moving back,
    // the scroll pushes that row out.
    const bool intoBlankRow = !backward && s.bottomRowBlank;
    s.bottomRowBlank = false;
    if (!intoBlankRow)
        scrollWindow(s, s.windowTop, s.windowLeft, s.windowBottom, s.windowRight, backward ? -1 : 1, attr);
    printAt(s, visibleText, backward ? s.windowTop : s.windowBottom, 1);
    showPageLine(s, numberText(s.pageNumber), numberText(s.pageLine));
}

// Moves the page counters back by one line, as they stand after a forward
// line: the page-mark line counts with the next page, so leaving it for the
// line above steps the page back.
void stepCounterBack(Session& s) {
    if (s.pageLine == kLinesPerPage) s.pageNumber = static_cast<std::int16_t>(s.pageNumber - 1);
    stepPageLine(s, true);
}

// Whether line nextLine can be drawn: its closing CR is in the block.
bool lineAvailable(const Session& s) { return s.nextLine >= 1 && s.nextLine < s.lineCount; }

void updatePosition(Session& s, int k) {
    if (k >= 1 && k <= s.lineCount) s.positionOffset = s.blockOffset + s.lineIndex[static_cast<std::size_t>(k)];
}

}  // namespace

void showForward(Session& s) {
    if (s.movingBack) {
        s.movingBack = false;
        turnPageCounter(s, false);
    }
    for (int count = 0; count < s.linesToDraw; ++count) {
        if (!lineAvailable(s) && !s.blockAtEnd) fitNextLine(s);
        // Past the last line of the book there is nothing more to show.
        if (!lineAvailable(s)) break;
        drawLine(s, false);
        if (s.nextLine + 1 >= s.lineCount && !s.blockAtEnd) loadNextBlock(s);
        ++s.nextLine;
    }
    updatePosition(s, s.nextLine);
}

void showBackward(Session& s) {
    if (!s.movingBack) {
        s.movingBack = true;
        turnPageCounter(s, true);
    }
    for (int count = 0; count < s.linesToDraw; ++count) {
        if (!lineAvailable(s)) break;
        drawLine(s, true);
        if (s.nextLine == 1) {
            if (loadPreviousBlock(s)) {
                // Line 1 of the text is on the top row: nothing lies above it.
                s.nextLine = 0;
                break;
            }
            s.nextLine = s.lineCount;
        }
        --s.nextLine;
    }
    updatePosition(s, s.nextLine + 1);
}

namespace {

// Returns whether the book is shorter than the window: the window is then
// blank, for its lines to scroll in from the foot.
bool fitJumpToBookEnd(Session& s) {
    const int drawable = s.lineCount - s.nextLine;
    if (!s.blockAtEnd || drawable >= s.linesToDraw || s.lineCount < 1) return false;
    if (s.blockOffset <= s.textStart) {
        // The block holds the whole text: the jump is drawn from as far back
        // as the window reaches.
        const int first = std::max(1, s.lineCount - s.linesToDraw);
        for (int k = s.nextLine; k > first; --k) stepCounterBack(s);
        s.nextLine = static_cast<std::int16_t>(first);
        // A book shorter than the window stands at its foot, blank rows
        // above, as when it was opened; the old lines must not show there.
        if (s.lineCount - first >= s.linesToDraw) return false;
        scrollWindow(s, s.windowTop, s.windowLeft, s.windowBottom, s.windowRight, 0, s.screen.at(s.windowBottom, 1).attr);
        return true;
    }
    // The jump's first line, by the file offset of the line end that opens it.
    const std::int64_t jumpLineEnd = s.blockOffset + s.lineIndex[static_cast<std::size_t>(s.nextLine)];
    const std::int32_t jumpBlock = s.blockOffset;
    const std::int64_t from = std::max<std::int64_t>(s.textStart, bookFileSize(s) - s.blockSize + 1);
    s.jumpOffset = static_cast<std::int32_t>(from);
    loadBlock(s);
    while (!s.blockAtEnd && s.lineCount > 1) {
        // The book's last block holds more line ends than the index: it is
        // read from a line end far enough on for the index to reach the end.
        s.jumpOffset = s.blockOffset + s.lineIndex[static_cast<std::size_t>(s.lineCount / 2)] - 1;
        loadBlock(s);
    }
    int jumpLine = 0;
    for (int k = 1; k <= s.lineCount && jumpLine == 0; ++k) {
        if (s.blockOffset + s.lineIndex[static_cast<std::size_t>(k)] == jumpLineEnd) jumpLine = k;
    }
    const int first = std::max(1, s.lineCount - s.linesToDraw);
    if (jumpLine == 0 || !s.blockAtEnd || first >= jumpLine) {
        // A block that does not hold both the jump and the book's end (more
        // lines than the index takes): the jump is drawn as it was asked for.
        s.jumpOffset = jumpBlock;
        loadBlock(s);
        return false;
    }
    for (int k = jumpLine; k > first; --k) stepCounterBack(s);
    s.nextLine = static_cast<std::int16_t>(first);
    return false;
}

}  // namespace

void showJump(Session& s) {
    // The go-to numbered the jump's lines for drawing forward; the counters
    // must not turn from the edge an earlier walk back left them at.
    s.movingBack = false;
    const bool keepBlankRow = fitJumpToBookEnd(s) && s.bottomRowBlank;
    showForward(s);
    if (keepBlankRow) {
        // The hidden legend's blank row stays below a short book, as it was
        // before the jump: nothing lies below the book's last line to fill it.
        scrollWindow(s, s.windowTop, s.windowLeft, s.windowBottom, s.windowRight, 1, s.screen.at(s.windowBottom, 1).attr);
        s.bottomRowBlank = true;
    }
}

void reachLineBelowWindow(Session& s) {
    if (!s.movingBack || s.blockAtEnd || s.nextLine < 1) return;
    if (s.nextLine + windowLines(s) + 1 < s.lineCount) return;
    startBlockAtLine(s, s.nextLine);
    s.nextLine = 1;
}

int windowLines(const Session& s) { return s.windowBottom - 1 - (s.bottomRowBlank ? 1 : 0); }

void uncoverBottomRow(Session& s) { s.bottomRowBlank = true; }

void fillBlankRow(Session& s) {
    if (!s.bottomRowBlank) return;
    const int turn = windowLines(s) + 1;
    const int below = s.movingBack ? s.nextLine + turn : s.nextLine;
    const int above = s.movingBack ? s.nextLine : s.nextLine - turn;
    s.linesToDraw = 1;
    if (below >= 1 && below < s.lineCount) {
        s.nextLine = static_cast<std::int16_t>(below);
        showForward(s);
    } else if (above >= 1 && above < s.lineCount) {
        s.nextLine = static_cast<std::int16_t>(above);
        showBackward(s);
    }
}

void coverBottomRow(Session& s) {
    if (s.bottomRowBlank) {
        s.bottomRowBlank = false;
        return;
    }
    // Moving back, nextLine is the line above the window, which stays; moving
    // forward it is the line below, which is now the one under the legend.
    if (s.movingBack || s.nextLine <= 1) return;
    --s.nextLine;
    updatePosition(s, s.nextLine);
    // The header follows the window's bottom row.
    if (holdsLastPageMark(s, s.nextLine)) {
        stepPageLine(s, true);
    } else {
        stepCounterBack(s);
    }
    showPageLine(s, numberText(s.pageNumber), numberText(s.pageLine));
}

}  // namespace rtaf
