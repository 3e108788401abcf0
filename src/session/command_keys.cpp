/*
 * Registers the reading view's command keys and runs the screens the function keys open. Esc, q
 * and Q call the quit dialog. F1 to F6 are stored as two-byte extended keys with their number as
 * the argument. After a screen returns, handleFunctionKey sets the next redraw's length, redraws
 * the legend when row 25 is free, and shows the current chapter.
 */
#include "session/command_keys.h"

#include "bookmarks/quit_dialog.h"
#include "nav/section_screen.h"
#include "nav/tools_menu.h"
#include "platform/key_codes.h"
#include "screen/output.h"
#include "session/main_loop.h"
#include "session/session.h"
#include "viewer/viewer.h"

namespace rtaf {

namespace {
void quitAction(Session& s, int) { quitDialog(s); }

// readKey returns extended keys in this zero-byte-then-scan-code form, so table entries must match
// it.
std::string extendedKey(std::uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }
}  // namespace

void installCommandKeys(Session& s) {
    addCommandKey(s, std::string(1, static_cast<char>(chr::kEsc)), quitAction);
    addCommandKey(s, "q", quitAction);
    addCommandKey(s, "Q", quitAction);
    for (const int n : {1, 2, 3, 4, 5, 6}) {
        addCommandKey(s, extendedKey(static_cast<std::uint8_t>(scan::kF1 + n - 1)), handleFunctionKey, n);
    }
}

void handleFunctionKey(Session& s, int n) {
    s.functionKey = static_cast<std::int16_t>(n);
    const std::int16_t chapter = s.chapterNumber;
    if (n == 1 || n == 6) {
        showViewer(s, s.functionKey);
    } else if (n == 2) {
        showToolsMenu(s);
    } else if (n >= 3 && n <= 5) {
        showSectionScreen(s, s.functionKey);
        // A section screen may change chapterNumber; the value from before it is put back.
        s.chapterNumber = chapter;
    }
    // A jump offset above 1 asks for a full window of windowBottom - 1 lines; otherwise a single
    // line is drawn.
    s.linesToDraw = static_cast<std::int16_t>(s.jumpOffset > 1 ? s.windowBottom - 1 : 1);
    if (s.windowBottom == 24) showStatus(s, std::string(s.keyLegend));
    showCurrentChapter(s);
}

}  // namespace rtaf
