#include "reading/paging.h"

#include "reading/block_loading.h"
#include "reading/line_render.h"
#include "reading/page_view.h"
#include "session/session.h"

namespace rtaf {

namespace {
// How far nextLine moves when the direction turns: from the line above the
// window to the line below it, or back.
int turnDistance(const Session& s) { return windowLines(s) + 1; }

// Before drawing forward after moving back, nextLine jumps from above the
// window to below it; false when the text block has no line there.
bool turnForward(Session& s) {
    if (!s.view.movingBack) return true;
    const int turn = turnDistance(s);
    if (s.book.lineCount - turn <= s.view.nextLine) return false;
    s.view.nextLine = static_cast<std::int16_t>(s.view.nextLine + turn);
    return true;
}

// The same the other way: from below the window to above it.
bool turnBackward(Session& s) {
    if (s.view.movingBack) return true;
    const int turn = turnDistance(s);
    if (s.view.nextLine <= turn) return false;
    s.view.nextLine = static_cast<std::int16_t>(s.view.nextLine - turn);
    return true;
}
}  // namespace

void forwardStep(Session& s, int lines) {
    if (!turnForward(s)) return;
    s.view.linesToDraw = static_cast<std::int16_t>(lines);
    showForward(s);
}

void backwardStep(Session& s, int lines) {
    if (!turnBackward(s)) return;
    s.view.linesToDraw = static_cast<std::int16_t>(lines);
    showBackward(s);
}

void backwardPage(Session& s) {
    if (!turnBackward(s)) return;
    if (s.view.nextLine > kLinesPerPage) {
        s.view.linesToDraw = kLinesPerPage;
    } else if (s.view.nextLine > s.display.windowBottom) {
        s.view.linesToDraw = static_cast<std::int16_t>(s.display.windowBottom - 1);
    } else {
        s.view.linesToDraw = s.view.nextLine;
    }
    showBackward(s);
}

void forwardPage(Session& s) {
    // End is never ignored at a block border: the block is read again so
    // that it holds the line below the window.
    reachLineBelowWindow(s);
    // With no line below the window the book's end is in view already.
    if (!turnForward(s)) return;
    if (s.book.lineCount - kLinesPerPage > s.view.nextLine) {
        s.view.linesToDraw = kLinesPerPage;
    } else if (s.book.lineCount - s.display.windowBottom > s.view.nextLine) {
        s.view.linesToDraw = static_cast<std::int16_t>(s.display.windowBottom - 1);
    } else {
        s.view.linesToDraw = static_cast<std::int16_t>(s.book.lineCount - s.view.nextLine);
    }
    showForward(s);
}

}  // namespace rtaf
