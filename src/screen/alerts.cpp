#include "screen/alerts.h"


#include "screen/colours.h"
#include "screen/output.h"
#include "session/session.h"
#include "platform/whole_number.h"

namespace rtaf {

namespace {
constexpr double kSecondsPerDay = 86400.0;
constexpr double kQuietAlertSeconds = 3.0;

int randomWhole(Session& s, int range) {
    return static_cast<int>(floorOf(s.randomFraction() * range));
}
}  // namespace

void showAlert(Session& s, std::string& message) {
    const int cursorRow = s.screen.cursorRow();
    const int cursorCol = s.screen.cursorCol();
    if (s.quietFlag) {
        const int row = s.windowBottom;
        s.alertRowCopy = s.screen.rowText(row);
        printAt(s, std::string(80, ' '), row, 1);
        setColours(s, scheme::kAlert);
        // The message stays on its row: a long one is cut at the screen's edge.
        if (message.size() > 76) message.resize(76);
        printAt(s, message, row, 5);
        waitOrKey(s, kQuietAlertSeconds);
        setNormalColours(s);
        // The row is put back where it was; if the legend came back over it
        // meanwhile, the legend stays.
        if (row <= s.windowBottom) printAt(s, s.alertRowCopy, row, 1);
        s.screen.setCursor(cursorRow, cursorCol);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        const int hertz = randomWhole(s, 220) + 37;
        s.machine.tone(hertz, randomWhole(s, 5) + 0.5);
    }
    for (int i = 0; i < 4; ++i) s.machine.tone(randomWhole(s, 880) + 55, 0.25);
    s.screen.setCursor(cursorRow, cursorCol);
}

void showAlert(Session& s, std::string&& message) { showAlert(s, message); }

void refuseKey(Session& s, std::string&& message) {
    flushKeys(s);
    showAlert(s, message);
    // Keys typed while the tones sounded were typed blind. A key that ended
    // the quiet message was typed after it was read, and stays.
    if (!s.quietFlag) flushKeys(s);
}

namespace {

void pauseUntilKey(Session& s, double seconds, bool takeKey) {
    const double start = s.machine.timeOfDay();
    const double end = start + seconds;
    for (;;) {
        double now = s.machine.timeOfDay();
        if (now < start) now += kSecondsPerDay;  // midnight has passed
        if (now >= end) return;
        if (keyWaiting(s)) {
            if (takeKey) readKey(s);
            s.redrawPage = true;
            return;
        }
        idleWait(s, end - now);
    }
}

}  // namespace

void waitOrKey(Session& s, double seconds) { pauseUntilKey(s, seconds, false); }

void waitOrTakeKey(Session& s, double seconds) { pauseUntilKey(s, seconds, true); }

}  // namespace rtaf
