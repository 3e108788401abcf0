#include "ui/alerts.h"


#include "core/whole_number.h"
#include "ui/colours.h"
#include "ui/display.h"
#include "ui/output.h"

namespace rtaf {

namespace {
constexpr double kSecondsPerDay = 86400.0;
constexpr double kQuietAlertSeconds = 3.0;

int randomWhole(Display& d, int range) {
    return static_cast<int>(floorOf(d.randomFraction() * range));
}
}  // namespace

void showAlert(Display& d, std::string& message) {
    const int cursorRow = d.screen.cursorRow();
    const int cursorCol = d.screen.cursorCol();
    if (d.quietFlag) {
        const int row = d.windowBottom;
        d.alertRowCopy = d.screen.rowText(row);
        printAt(d, std::string(80, ' '), row, 1);
        setColours(d, scheme::kAlert);
        // The message stays on its row: a long one is cut at the screen's edge.
        if (message.size() > 76) message.resize(76);
        printAt(d, message, row, 5);
        waitOrKey(d, kQuietAlertSeconds);
        setNormalColours(d);
        // The row is put back where it was; if the legend came back over it
        // meanwhile, the legend stays.
        if (row <= d.windowBottom) printAt(d, d.alertRowCopy, row, 1);
        d.screen.setCursor(cursorRow, cursorCol);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        const int hertz = randomWhole(d, 220) + 37;
        d.machine.tone(hertz, randomWhole(d, 5) + 0.5);
    }
    for (int i = 0; i < 4; ++i) d.machine.tone(randomWhole(d, 880) + 55, 0.25);
    d.screen.setCursor(cursorRow, cursorCol);
}

void showAlert(Display& d, std::string&& message) { showAlert(d, message); }

void refuseKey(Display& d, std::string&& message) {
    flushKeys(d.traps);
    showAlert(d, message);
    // Keys typed while the tones sounded were typed blind. A key that ended
    // the quiet message was typed after it was read, and stays.
    if (!d.quietFlag) flushKeys(d.traps);
}

namespace {

void pauseUntilKey(Display& d, double seconds, bool takeKey) {
    const double start = d.machine.timeOfDay();
    const double end = start + seconds;
    for (;;) {
        double now = d.machine.timeOfDay();
        if (now < start) now += kSecondsPerDay;  // midnight has passed
        if (now >= end) return;
        if (keyWaiting(d.traps)) {
            if (takeKey) readKey(d.traps);
            d.redrawPage = true;
            return;
        }
        idleWait(d.traps, end - now);
    }
}

}  // namespace

void waitOrKey(Display& d, double seconds) { pauseUntilKey(d, seconds, false); }

void waitOrTakeKey(Display& d, double seconds) { pauseUntilKey(d, seconds, true); }

}  // namespace rtaf
