/*
 * Tests the twelve-hour clock text, and the two trap handlers on the fixture's simulated machine:
 * the once-a-minute tick, its hold, and the Alt+M legend toggle.
 */
#include "app/clock.h"

#include <gtest/gtest.h>

#include "reader_fixture.h"
#include "ui/display.h"
#include "ui/output.h"

namespace rtaf {
namespace {

TEST(ClockText, TwelveHourFormWithAmPm) {
    // The cases cover the midnight hour shown as 0, noon as 12 pm, the 12-hour subtraction, and
    // 59.9 seconds floored so that 15:07:59.9 stays 3:07.
    struct Case {
        double time;
        const char* text;
        const char* amPm;
    } cases[] = {
        {15 * 60.0, " 0:15am ", "am "},       {12 * 3600 + 30 * 60.0, " 12:30pm ", "pm "},
        {13 * 3600 + 5 * 60.0, " 1:05pm ", "pm "}, {11 * 3600 + 59 * 60.0, " 11:59am ", "am "},
        {15 * 3600 + 7 * 60 + 59.9, " 3:07pm ", "pm "},
    };
    for (const auto& c : cases) {
        std::string amPm;
        EXPECT_EQ(clockText(timeOfDayText(c.time), amPm), c.text);
        EXPECT_EQ(amPm, c.amPm);
    }
}

class ClockTest : public testing::ReaderTest {};

TEST_F(ClockTest, TicksOnceAMinuteAndNotDuringAHold) {
    // Starting at 23:59, a 61-second pause makes the tick show the wrap past midnight as 0:00am.
    vm.setTimeOfDay(23 * 3600 + 59 * 60.0);
    installTraps(session);
    vm.pause(61);
    // The script runs out of keys; the timer handler fires while waitKey waits.
    try {
        waitKey(session.traps);
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(text(1, 70, 9), " 0:00am  ");
    // Held while a routine draws: the tick comes right after the release.
    holdClockEvent(session.traps);
    vm.pause(61);
    try {
        idleWait(session.traps, 61);
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(text(1, 70, 9), " 0:00am  ");
    releaseClockEvent(session.traps);
    // After the release, servicing events runs the tick that fell due during the hold, which
    // advances to 0:01am.
    serviceEvents(session.traps);
    EXPECT_EQ(text(1, 70, 9), " 0:01am  ");
}

TEST_F(ClockTest, AltMTogglesTheLegendAndTheWindow) {
    installTraps(session);
    restoreWindow(session.display);
    showStatus(session.display, std::string(kKeyLegend));
    printAt(session.display, "bottom line", 24, 1);
    vm.pressAlt('m');
    serviceEvents(session.traps);
    // The first Alt+M hides the legend, so the window reaches row 25 and that row is blank.
    EXPECT_EQ(session.display.windowBottom, 25);
    EXPECT_EQ(testing::rstrip(row(25)), "");
    EXPECT_EQ(session.display.screen.windowBottom(), 25);
    printAt(session.display, "row 25 text", 25, 1);
    session.display.screen.setCursor(25, 1);
    // Caps Lock is set this time, which exercises a different Alt+M slot than the first press.
    vm.pressAlt('m', shift::kCapsLock);
    serviceEvents(session.traps);
    EXPECT_EQ(session.display.windowBottom, 24);
    // Nothing moves: a box or prompt above may have saved the rows under it.
    EXPECT_EQ(testing::rstrip(row(24)), "bottom line");
    EXPECT_EQ(text(25, 9, 7), "F1=HELP");
    // The cursor is back where it was before the toggle.
    EXPECT_EQ(session.display.screen.cursorRow(), 25);
}

}  // namespace
}  // namespace rtaf
