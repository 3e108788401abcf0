/*
 * Sets the display's start values and draws the fractions the alert tones are picked from.
 */
#include "ui/display.h"

namespace rtaf {

void Display::reset() {
    windowBottom = 24;
    monoFlag = false;
    quietFlag = false;
    redrawPage = false;
    savedRows.assign(25, std::string());
    alertRowCopy.clear();
    // The seed is the time of day cut to whole seconds.
    random.seed(static_cast<std::uint32_t>(machine.timeOfDay()));
}

double Display::randomFraction() {
    return static_cast<double>(random()) / 4294967296.0;  // 32-bit draw, never 1
}

}  // namespace rtaf
