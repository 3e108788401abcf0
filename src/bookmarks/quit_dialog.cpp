/*
 * Runs the quit question and, on a yes, writes the bookmark and ends the run by throwing a
 * ProgramEnd through endRun, which closes the session's files first. The clock event is held and
 * the Alt+X slots are switched off for the whole dialog. A no answer restores the saved screen
 * region, switches Alt+X back on and releases the clock, so the function returns only when reading
 * goes on. The record is written before any message or pause, so a run cut short during the
 * messages still keeps the bookmark.
 */
#include "bookmarks/quit_dialog.h"

#include "bookmarks/bookmark_file.h"
#include "core/number_text.h"
#include "core/program_end.h"
#include "session/session.h"
#include "ui/alerts.h"
#include "ui/colours.h"
#include "ui/output.h"
#include "ui/prompts.h"
#include "ui/regions.h"

namespace rtaf {

namespace {

// saveRegion and restoreRegion must get the same 3 by 50 size, or the screen does not come back as
// it was.
constexpr int kRegionHeight = 3;
constexpr int kRegionWidth = 50;
// The question's row; the cursor is parked at column 57 of it, after the Yes/No prompt.
constexpr int kQuestionRow = 13;

// All Alt+X slots change together; switching a slot Off also drops a press already pending, so an
// Alt+X typed while the question is up never fires afterwards.
void setAltX(Session& s, SourceState state) {
    for (const int slot : kAltXSlots) setHotKey(s.traps, slot, state);
}

// Files are closed before the throw, because the throw unwinds past every caller; status 0 with an
// empty message is a normal end.
[[noreturn]] void endRun(Session& s, int status = 0, std::string message = {}) {
    s.closeAllFiles();
    throw ProgramEnd{status, std::move(message)};
}

// What the reader sees once the bookmark is on the disk; the end says it
// again, as the reader's screen goes with it.
void showBookmarkSaved(Session& s, const std::string& chapterText, const std::string& pageText) {
    // numberText puts a blank before non-negative numbers, so chapter 3 and page 45 read "Locating
    // Book Mark at  3: 45".
    const std::string locating = "Locating Book Mark at " + chapterText + ":" + pageText;
    // Set before the pauses, so the end message has the text even if the run stops inside them.
    s.record.bookmarkSaid = locating + "\nSaving...";
    printAt(s.display, std::string(locating), s.display.windowBottom, 5);
    waitOrKey(s.display, 1.0);
    s.display.screen.newLine();
    printAt(s.display, " Saving...    ", s.display.windowBottom, 5);
    waitOrKey(s.display, 0.5);
}

}  // namespace

void quitDialog(Session& s) {
    // While held, a tick is still noted but its handler does not run; every path out either
    // releases the hold or ends the run.
    holdClockEvent(s.traps);
    setAltX(s, SourceState::Off);
    // An anonymous reader is never asked: the run ends at once with status 0 and no message.
    if (s.record.readerName == "Anonymous") endRun(s);

    showAlert(s.display, "Quitting? ");
    saveRegion(s.display, kRegionHeight, kRegionWidth);
    drawBox(s.display, 1, 44);
    setColours(s.display, {{kColBlink + kColBlack, 7}, {4, 7}});
    // The question is printed piece by piece so that each asterisk and the word "Save" get their
    // own colours.
    printAt(s.display, "*", kQuestionRow, 22);
    setColours(s.display, {{kColBright + kColBlack, 7}, {kColBright + kColRed, 7}});
    printAt(s.display, "Save ", kQuestionRow, 23);
    setColours(s.display, {{kColBlink + kColBlack, 7}, {4, 7}});
    printAt(s.display, "*", kQuestionRow, 27);
    setColours(s.display, {{0, 7}, {4, 7}});
    printAt(s.display, " book mark and exit, Yes/No?  ", kQuestionRow, 28);
    showCursorAt(s.display, kQuestionRow, 57);

    if (askYesNo(s.display)) {
        restoreRegion(s.display, kRegionHeight, kRegionWidth);
        setNormalColours(s.display);
        // Clears the bottom line of the window, where the saving messages are printed next.
        printAt(s.display, std::string(60, ' '), s.display.windowBottom, 1);
        std::string error;
        s.record.bookmarkPending = true;
        const std::string chapterText = numberText(s.view.chapterNumber);
        const std::string pageText = numberText(s.view.pageNumber);
        // The offset goes in unadjusted; saveBookmark adjusts it itself, so 900 is stored as 660.
        if (!saveBookmark(s, s.view.positionOffset, chapterText, pageText, numberText(s.view.pageLine),
                          error)) {
            // A failed save ends with status 1 and the save's own error text, and no saving
            // messages are shown.
            endRun(s, 1, "RTAF: the bookmark was not saved: " + error);
        }
        showBookmarkSaved(s, chapterText, pageText);
        endRun(s, 0, s.record.bookmarkSaid);
    }
    // A no answer undoes the set-up: region, Alt+X, cursor, then the clock hold.
    restoreRegion(s.display, kRegionHeight, kRegionWidth);
    setAltX(s, SourceState::On);
    hideCursor(s.display);
    releaseClockEvent(s.traps);
}

// No question and no clock hold: status 0, no message, and the screen stays as it is.
void immediateExit(Session& s) { endRun(s); }

}  // namespace rtaf
