/*
 * Runs the header clock and the legend toggle as trap handlers, and formats the clock's text.
 * installTraps fills eight hot-key slots, Alt+X and then Alt+M, each once per lock-key state. It
 * also arms a timer that calls showClock every kClockPeriodSeconds. showClock and toggleLegend
 * both save the cursor, draw outside the reading window, and put the cursor back, so the routine
 * they interrupted goes on at the same cell.
 */
#include "app/clock.h"

#include <cstdio>

#include "bookmarks/quit_dialog.h"
#include "core/number_text.h"
#include "core/whole_number.h"
#include "platform/key_codes.h"
#include "reading/page_view.h"
#include "session/session.h"
#include "ui/colours.h"
#include "ui/display.h"
#include "ui/output.h"

namespace rtaf {

namespace {
// Alt alone, with Num Lock, with Caps Lock, with both.
constexpr std::uint8_t kAltShiftStates[] = {8, 40, 72, 104};
}  // namespace

void installTraps(Session& s) {
    int slot = 0;
    // slot carries across both loops: slots 0 to 3 take Alt+X and slots 4 to 7 take Alt+M.
    for (const std::uint8_t state : kAltShiftStates) {
        defineHotKey(s.traps, slot, state, scan::kAltX);
        onHotKey(s.traps, slot, [&s] { immediateExit(s); });
        setHotKey(s.traps, slot, SourceState::On);
        ++slot;
    }
    for (const std::uint8_t state : kAltShiftStates) {
        defineHotKey(s.traps, slot, state, scan::kAltM);
        onHotKey(s.traps, slot, [&s] { toggleLegend(s); });
        setHotKey(s.traps, slot, SourceState::On);
        ++slot;
    }
    onTimer(s.traps, kClockPeriodSeconds, [&s] { showClock(s); });
    setTimer(s.traps, SourceState::On);
}

std::string timeOfDayText(double secondsSinceMidnight) {
    // C++ % keeps the sign, so a negative time is moved into the day. For example, -30 s gives
    // -30, then 86370, which is "23:59:30".
    long total = static_cast<long>(floorOf(secondsSinceMidnight)) % 86400;
    if (total < 0) total += 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
    return text;
}

std::string clockText(const std::string& hhmmss, std::string& amPm) {
    // For "15:07:59": hour 15, minutes ":07", pm, hour becomes 3, giving " 3:07pm " as the test
    // shows. Hour 0 is left as 0, and 12 stays 12 with pm.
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
    const int row = s.display.screen.cursorRow();
    const int col = s.display.screen.cursorCol();
    std::string amPm;
    std::string text = clockText(timeOfDayText(s.machine.timeOfDay()), amPm);
    // Row 1 is drawn with the window released and in bar colours; then the window and normal
    // colours are put back for the reading view.
    releaseWindow(s.display);
    setBarColours(s.display);
    printAt(s.display, text, 1, 70);
    restoreWindow(s.display);
    setNormalColours(s.display);
    // Putting the cursor back lets the interrupted routine keep writing where it stopped.
    s.display.screen.setCursor(row, col);
}

void toggleLegend(Session& s) {
    // Holding the clock event keeps a tick from drawing mid-change. A tick that falls due
    // meanwhile runs after the release.
    holdClockEvent(s.traps);
    const int row = s.display.screen.cursorRow();
    const int col = s.display.screen.cursorCol();
    // Nothing above row 25 moves: a box, a prompt or a message may be up, and
    // whatever saved the rows under it puts them back where they were.
    if (s.display.windowBottom == 24) {
        // To hide the legend, the window grows to row 25 and that row is blanked with the window
        // released. To show it, the window shrinks to 24 and the bottom row is covered before the
        // legend is drawn.
        s.display.windowBottom = 25;
        releaseWindow(s.display);
        setNormalColours(s.display);
        printAt(s.display, std::string(80, ' '), 25, 1);
        restoreWindow(s.display);
        uncoverBottomRow(s);
    } else {
        s.display.windowBottom = 24;
        coverBottomRow(s);
        showStatus(s.display, std::string(kKeyLegend));
    }
    s.display.screen.setCursor(row, col);
    releaseClockEvent(s.traps);
}

}  // namespace rtaf
