/*
 * Maps the reading view's command keys to their actions. Esc, q and Q open quitDialog, and F1 to
 * F6 go to handleFunctionKey. That function opens the viewer, the tools menu or a section screen,
 * then redraws the legend and the current chapter.
 */
#include "app/command_keys.h"

#include "bookmarks/quit_dialog.h"
#include "nav/go_to.h"
#include "nav/section_screen.h"
#include "nav/tools_menu.h"
#include "platform/key_codes.h"
#include "reading/header.h"
#include "search/search.h"
#include "session/session.h"
#include "ui/display.h"
#include "ui/output.h"
#include "viewer/viewer.h"

namespace rtaf {

namespace {

// The tools menu only chooses; the search or go-to runs once its box is gone.
void runTool(Session& s) {
    int toolChoice = 0;
    if (!showToolsMenu(s, toolChoice)) return;
    // Choices 0 and 1 are searches and higher choices are go-to kinds.
    if (toolChoice > 1) {
        runGoTo(s, toolChoice);
    } else {
        searchBook(s, toolChoice);
    }
}

}  // namespace

bool runCommandKey(Session& s, const std::string& key) {
    if (key == "q" || key == "Q" || key == std::string(1, static_cast<char>(chr::kEsc))) {
        quitDialog(s);
        return true;
    }
    if (key.size() == 2 && key[0] == '\0') {
        // An extended key is "\0" followed by its scan code. With F1 to F6 on consecutive scan
        // codes, F1 gives 1 and F6 gives 6; any other code falls outside 1 to 6 and the key is not
        // taken.
        const int n = static_cast<std::uint8_t>(key[1]) - scan::kF1 + 1;
        if (n >= 1 && n <= 6) {
            handleFunctionKey(s, n);
            return true;
        }
    }
    return false;
}

void handleFunctionKey(Session& s, int n) {
    s.loop.functionKey = static_cast<std::int16_t>(n);
    const std::int16_t chapter = s.view.chapterNumber;
    if (n == 1 || n == 6) {
        showViewer(s, s.loop.functionKey);
    } else if (n == 2) {
        runTool(s);
    } else if (n >= 3 && n <= 5) {
        showSectionScreen(s, s.loop.functionKey);
        // A section screen may move the chapter number; it is put back so the current chapter is
        // redrawn.
        s.view.chapterNumber = chapter;
    }
    // After a jump a full window is drawn, for example 23 lines when windowBottom is 24; otherwise
    // one line.
    s.view.linesToDraw = static_cast<std::int16_t>(s.view.jumpOffset > 1 ? s.display.windowBottom - 1 : 1);
    if (s.display.windowBottom == 24) showStatus(s.display, std::string(kKeyLegend));
    showCurrentChapter(s);
}

}  // namespace rtaf
