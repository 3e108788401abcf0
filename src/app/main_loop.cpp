/*
 * Runs one pass of the reading loop. It first reloads the block and redraws when asked, then fills
 * a row freed by a hidden legend, then reads one key. Command keys go first to runCommandKey;
 * other keys are dispatched as characters or scan codes. With no key waiting, the pass sleeps
 * until a key or the clock is due. runMainLoop has no exit of its own.
 */
#include "app/main_loop.h"

#include <limits>

#include "app/command_keys.h"
#include "book/book_file.h"
#include "platform/key_codes.h"
#include "reading/block_loading.h"
#include "reading/line_render.h"
#include "reading/page_view.h"
#include "reading/paging.h"
#include "session/session.h"
#include "ui/alerts.h"

namespace rtaf {

namespace {

void dispatchCharacter(Session& s, char c) {
    // Space and Enter each move one line forward; any other plain character is refused with a
    // message that names it.
    if (c == ' ' || c == static_cast<char>(chr::kEnter)) {
        forwardStep(s, 1);
        return;
    }
    refuseKey(s.display, std::string("Can't use ` ") + c + " ' key.");
}

void dispatchExtended(Session& s, std::uint8_t scanCode) {
    switch (scanCode) {
        case scan::kDown: forwardStep(s, 1); break;
        case scan::kUp: backwardStep(s, 1); break;
        case scan::kLeft:
        case scan::kRight: refuseKey(s.display, "This key not programmed in Beta version."); break;
        // A page is windowBottom - 1 lines: 23 while the legend holds row 25, 24 when it is
        // hidden.
        case scan::kPgUp: backwardStep(s, s.display.windowBottom - 1); break;
        case scan::kPgDn: forwardStep(s, s.display.windowBottom - 1); break;
        case scan::kHome: backwardPage(s); break;
        case scan::kEnd: forwardPage(s); break;
        default: refuseKey(s.display, "Can't use that key."); break;
    }
}

}  // namespace

void mainLoopPass(Session& s) {
    if (s.view.reloadBlock) {
        // The offset is read before loadBlock, so the choice between a jump and a forward redraw
        // rests on the state the load began with.
        const bool jumping = s.view.jumpOffset > 0;
        loadBlock(s);
        if (s.display.redrawPage) {
            s.display.redrawPage = false;
            if (jumping) {
                showJump(s);
            } else {
                showForward(s);
            }
        }
    }
    // A legend hidden since the last key left a blank row: the next line takes it.
    if (!s.view.reloadBlock) fillBlankRow(s);
    // An empty key means nothing is waiting.
    s.loop.lastKey = readKey(s.traps);
    if (s.loop.lastKey.empty()) {
        // Nothing to do: sleep until a key arrives or the clock falls due.
        idleWait(s.traps, std::numeric_limits<double>::infinity());
        return;
    }
    // Command keys are tried first, so Esc, q, Q and F1 to F6 never reach the dispatchers below.
    if (runCommandKey(s, s.loop.lastKey)) return;
    if (s.loop.lastKey.size() == 1) {
        dispatchCharacter(s, s.loop.lastKey[0]);
    } else {
        // A two-byte key is an extended key; its second byte is the scan code.
        dispatchExtended(s, static_cast<std::uint8_t>(s.loop.lastKey[1]));
    }
}

void runMainLoop(Session& s) {
    for (;;) mainLoopPass(s);
}

}  // namespace rtaf
