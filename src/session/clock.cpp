/*
 * Sets up the Alt+X and Alt+M hot keys and the periodic clock, and draws the clock and the key
 * legend. installTraps fills slots 0 to 3 with Alt+X and slots 4 to 7 with Alt+M, then arms the
 * timer that calls showClock. showClock turns the machine's time of day into a 12-hour text and
 * prints it at row 1, column 70. toggleLegend moves the window bottom between rows 24 and 25.
 */
#include "session/clock.h"

#include <cstdio>

#include "bookmarks/quit_dialog.h"
#include "platform/key_codes.h"
#include "screen/colours.h"
#include "screen/number_text.h"
#include "screen/output.h"
#include "session/session.h"
#include "text/page_view.h"
#include "platform/whole_number.h"

namespace rtaf {

namespace {
// Alt alone, with Num Lock, with Caps Lock, with both.
constexpr std::uint8_t kAltShiftStates[] = {8, 40, 72, 104};
}  // namespace

void installTraps(Session& s) {
    int slot = 0;
    // Each lock combination needs its own slot because a stroke matches a slot only on an exact
    // normalised shift state, so Alt+X with Caps Lock on would otherwise pass as an ordinary key.
    for (const std::uint8_t state : kAltShiftStates) {
        defineHotKey(s, slot, state, scan::kAltX);
        onHotKey(s, slot, immediateExit);
        setHotKey(s, slot, SourceState::On);
        ++slot;
    }
    for (const std::uint8_t state : kAltShiftStates) {
        defineHotKey(s, slot, state, scan::kAltM);
        onHotKey(s, slot, toggleLegend);
        setHotKey(s, slot, SourceState::On);
        ++slot;
    }
    onTimer(s, kClockPeriodSeconds, showClock);
    setTimer(s, SourceState::On);
}

std::string timeOfDayText(double secondsSinceMidnight) {
    // A negative remainder is lifted into the day, e.g. -5 becomes 86395, shown as 23:59:55.
    long total = static_cast<long>(floorOf(secondsSinceMidnight)) % 86400;
    if (total < 0) total += 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
    return text;
}

std::string clockText(const std::string& hhmmss, std::string& amPm) {
    // substr(2, 3) keeps ":MM" and drops the seconds; e.g. "13:05:09" gives hour 1, ":05" and "pm
    // ", while 12 stays 12 with "pm ".
    long hour = numericValue(hhmmss.substr(0, 2));
    const std::string minutes = hhmmss.substr(2, 3);
    if (hour >= 12) {
        amPm = "pm ";
        if (hour > 12) hour -= 12;
    } else {
        amPm = "am ";
    }
    return numberText(hour) + minutes + amPm;
}

void showClock(Session& s) {
    // The cursor is put back at the end, so a tick leaves the reader's cursor where it was.
    const int row = s.screen.cursorRow();
    const int col = s.screen.cursorCol();
    std::string text = clockText(timeOfDayText(s.machine.timeOfDay()), s.amPm);
    releaseWindow(s);
    setBarColours(s);
    printAt(s, text, 1, 70);
    restoreWindow(s);
    setNormalColours(s);
    s.screen.setCursor(row, col);
}

void toggleLegend(Session& s) {
    // While held, a due tick stays pending and cannot draw the clock mid-change; it runs after the
    // release.
    holdClockEvent(s);
    const int row = s.screen.cursorRow();
    const int col = s.screen.cursorCol();
    // Nothing above row 25 moves: a box, a prompt or a message may be up, and
    // whatever saved the rows under it puts them back where they were.
    if (s.windowBottom == 24) {
        s.windowBottom = 25;
        releaseWindow(s);
        setNormalColours(s);
        printAt(s, std::string(80, ' '), 25, 1);
        restoreWindow(s);
        uncoverBottomRow(s);
    } else {
        s.windowBottom = 24;
        coverBottomRow(s);
        showStatus(s, std::string(s.keyLegend));
    }
    s.screen.setCursor(row, col);
    releaseClockEvent(s);
}

}  // namespace rtaf
