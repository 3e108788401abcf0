#include "bookmarks/quit_dialog.h"

#include "bookmarks/bookmark_file.h"
#include "screen/alerts.h"
#include "screen/colours.h"
#include "screen/number_text.h"
#include "screen/output.h"
#include "screen/prompts.h"
#include "screen/regions.h"
#include "session/program_end.h"
#include "session/session.h"

namespace rtaf {

namespace {

constexpr int kRegionHeight = 3;
constexpr int kRegionWidth = 50;
constexpr int kQuestionRow = 13;

void setAltX(Session& s, SourceState state) {
    for (const int slot : kAltXSlots) setHotKey(s, slot, state);
}

[[noreturn]] void endRun(Session& s, int status = 0, std::string message = {}) {
    s.closeAllFiles();
    throw ProgramEnd{status, std::move(message)};
}

}  // namespace

void quitDialog(Session& s) {
    holdClockEvent(s);
    setAltX(s, SourceState::Off);
    if (s.readerName == "Anonymous") endRun(s);

    showAlert(s, "Quitting? ");
    saveRegion(s, kRegionHeight, kRegionWidth);
    drawBox(s, 1, 44);
    setColours(s, {{s.colBlink + s.colBlack, 7}, {4, 7}});
    printAt(s, "*", kQuestionRow, 22);
    setColours(s, {{s.colBright + s.colBlack, 7}, {s.colBright + s.colRed, 7}});
    printAt(s, "Save ", kQuestionRow, 23);
    setColours(s, {{s.colBlink + s.colBlack, 7}, {4, 7}});
    printAt(s, "*", kQuestionRow, 27);
    setColours(s, {{0, 7}, {4, 7}});
    printAt(s, " book mark and exit, Yes/No?  ", kQuestionRow, 28);
    showCursorAt(s, kQuestionRow, 57);

    if (askYesNo(s)) {
        restoreRegion(s, kRegionHeight, kRegionWidth);
        setNormalColours(s);
        printAt(s, std::string(60, ' '), s.windowBottom, 1);
        std::string error;
        s.bookmarkPending = true;
        if (!saveBookmark(s, s.positionOffset, numberText(s.chapterNumber),
                          numberText(s.pageNumber), numberText(s.pageLine), error)) {
            endRun(s, 1, "RTAF: the bookmark was not saved: " + error);
        }
        endRun(s, 0, s.bookmarkSaid);
    }
    restoreRegion(s, kRegionHeight, kRegionWidth);
    setAltX(s, SourceState::On);
    hideCursor(s);
    releaseClockEvent(s);
}

void immediateExit(Session& s) { endRun(s); }

}  // namespace rtaf
