#include "text/page_view.h"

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
    scrollWindow(s, s.windowTop, s.windowLeft, s.windowBottom, s.windowRight, backward ? -1 : 1, attr);
    printAt(s, visibleText, backward ? s.windowTop : s.windowBottom, 1);
    showPageLine(s, numberText(s.pageNumber), numberText(s.pageLine));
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
                s.nextLine = 1;
                break;
            }
            s.nextLine = s.lineCount;
        }
        --s.nextLine;
    }
    updatePosition(s, s.nextLine + 1);
}

}  // namespace rtaf
