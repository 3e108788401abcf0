// The screen as the reader draws on it: the machine's text screen, the text
// window, the colour options, the rows saved under pop-up boxes and quiet
// alerts, the request to redraw the page, and the random numbers the alert
// tones are drawn from. Every drawing, alert, prompt and region routine takes
// a Display and nothing more; none of them knows about books.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/flag.h"
#include "events/event_traps.h"
#include "platform/machine.h"

namespace rtaf {

// The text window's fixed edges; only its bottom moves (Alt+M).
inline constexpr int kWindowTop = 2;
inline constexpr int kWindowLeft = 1;
inline constexpr int kWindowRight = 80;

// Row 25 while the legend is shown.
inline constexpr std::string_view kKeyLegend =
    "    F1=HELP  F2=TOOLS   F3=ToC  F4=REF'S  F5=INDEX  F6=INFO  Q=QUIT  ";

struct Display {
    Display(Machine& m, EventTraps& t) : machine(m), screen(m.screen()), traps(t) {}
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // The start values, with the random numbers seeded from the time of day.
    void reset();
    // A fresh value uniform in [0, 1).
    double randomFraction();

    Machine& machine;
    TextScreen& screen;
    // Drawing holds the clock off; prompts and pauses wait through the traps.
    EventTraps& traps;

    std::int16_t windowBottom = 24;  // 25 while the key legend is hidden
    Flag monoFlag;
    Flag quietFlag;
    // Something covered the page (a key ended a pause early): draw it again.
    Flag redrawPage;
    std::vector<std::string> savedRows = std::vector<std::string>(25);
    std::string alertRowCopy;  // the bottom window row while a quiet alert covers it
    std::mt19937 random;
};

}  // namespace rtaf
