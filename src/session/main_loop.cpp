#include "session/main_loop.h"

#include <limits>

#include "platform/key_codes.h"
#include "screen/alerts.h"
#include "session/session.h"
#include "text/book_file.h"
#include "text/line_render.h"
#include "text/page_view.h"

namespace rtaf {

void addCommandKey(Session& s, std::string key, void (*action)(Session&, int), int argument) {
    s.commandKeys.push_back(CommandKey{std::move(key), action, argument});
}

namespace {
// How far nextLine moves when the direction turns: from the line above the
// window to the line below it, or back.
int turnDistance(const Session& s) { return windowLines(s) + 1; }

// Before drawing forward after moving back, nextLine jumps from above the
// window to below it; false when the text block has no line there.
bool turnForward(Session& s) {
    if (!s.movingBack) return true;
    const int turn = turnDistance(s);
    if (s.lineCount - turn <= s.nextLine) return false;
    s.nextLine = static_cast<std::int16_t>(s.nextLine + turn);
    return true;
}

// The same the other way: from below the window to above it.
bool turnBackward(Session& s) {
    if (s.movingBack) return true;
    const int turn = turnDistance(s);
    if (s.nextLine <= turn) return false;
    s.nextLine = static_cast<std::int16_t>(s.nextLine - turn);
    return true;
}
}  // namespace

void forwardStep(Session& s, int lines) {
    if (!turnForward(s)) return;
    s.linesToDraw = static_cast<std::int16_t>(lines);
    showForward(s);
}

void backwardStep(Session& s, int lines) {
    if (!turnBackward(s)) return;
    s.linesToDraw = static_cast<std::int16_t>(lines);
    showBackward(s);
}

void backwardPage(Session& s) {
    if (!turnBackward(s)) return;
    if (s.nextLine > kLinesPerPage) {
        s.linesToDraw = kLinesPerPage;
    } else if (s.nextLine > s.windowBottom) {
        s.linesToDraw = static_cast<std::int16_t>(s.windowBottom - 1);
    } else {
        s.linesToDraw = s.nextLine;
    }
    showBackward(s);
}

void forwardPage(Session& s) {
    // End is never ignored at a block border: the block is read again so
    // that it holds the line below the window.
    reachLineBelowWindow(s);
    // With no line below the window the book's end is in view already.
    if (!turnForward(s)) return;
    if (s.lineCount - kLinesPerPage > s.nextLine) {
        s.linesToDraw = kLinesPerPage;
    } else if (s.lineCount - s.windowBottom > s.nextLine) {
        s.linesToDraw = static_cast<std::int16_t>(s.windowBottom - 1);
    } else {
        s.linesToDraw = static_cast<std::int16_t>(s.lineCount - s.nextLine);
    }
    showForward(s);
}

namespace {

void dispatchCharacter(Session& s, char c) {
    if (c == ' ' || c == static_cast<char>(chr::kEnter)) {
        forwardStep(s, 1);
        return;
    }
    refuseKey(s, std::string("Can't use ` ") + c + " ' key.");
}

void dispatchExtended(Session& s, std::uint8_t scanCode) {
    switch (scanCode) {
        case scan::kDown: forwardStep(s, 1); break;
        case scan::kUp: backwardStep(s, 1); break;
        case scan::kLeft:
        case scan::kRight: refuseKey(s, "This key not programmed in Beta version."); break;
        case scan::kPgUp: backwardStep(s, s.windowBottom - 1); break;
        case scan::kPgDn: forwardStep(s, s.windowBottom - 1); break;
        case scan::kHome: backwardPage(s); break;
        case scan::kEnd: forwardPage(s); break;
        default: refuseKey(s, "Can't use that key."); break;
    }
}

}  // namespace

void mainLoopPass(Session& s) {
    if (s.reloadBlock) {
        const bool jumping = s.jumpOffset > 0;
        loadBlock(s);
        if (s.redrawPage) {
            s.redrawPage = false;
            if (jumping) {
                showJump(s);
            } else {
                showForward(s);
            }
        }
    }
    // A legend hidden since the last key left a blank row: the next line takes it.
    if (!s.reloadBlock) fillBlankRow(s);
    s.lastKey = readKey(s);
    if (s.lastKey.empty()) {
        // Nothing to do: sleep until a key arrives or the clock falls due.
        idleWait(s, std::numeric_limits<double>::infinity());
        return;
    }
    for (const CommandKey& entry : s.commandKeys) {
        if (entry.key == s.lastKey) {
            entry.action(s, entry.argument);
            return;
        }
    }
    if (s.lastKey.size() == 1) {
        dispatchCharacter(s, s.lastKey[0]);
    } else {
        dispatchExtended(s, static_cast<std::uint8_t>(s.lastKey[1]));
    }
}

void runMainLoop(Session& s) {
    for (;;) mainLoopPass(s);
}

}  // namespace rtaf
