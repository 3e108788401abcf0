// How a text-mode attribute byte is shown on a terminal: colours in the
// terminal's numbering, and the bold, blink and reverse renditions.
//
// The PC numbers its colours blue, green, cyan, red, magenta, brown, grey
// (bits blue=1, green=2, red=4); terminals number them red=1, green=2, blue=4.
// A terminal with 16 colours shows the bright ones directly; one with 8 shows
// a bright foreground as bold on the base colour; one without colours shows
// the monochrome adapter's look: light on dark is normal, dark on light is
// reverse video, bright is bold, equal colours are invisible.
//
// Header-only and free of the terminal library so it is tested on its own.
#pragma once

#include <array>
#include <cstdint>

namespace rtaf {

struct TerminalStyle {
    int foreground = -1;  // terminal colour number; -1 on a terminal without colours
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool invisible = false;  // draw a blank whatever the character
    bool operator==(const TerminalStyle&) const = default;
};

// The terminal colour number (0-7 base, 8-15 bright) of a PC colour 0-15.
inline int terminalColourOf(int pcColour) {
    static constexpr std::array<int, 8> kBase = {0, 4, 2, 6, 1, 5, 3, 7};
    return kBase[pcColour & 7] + (pcColour & 8);
}

// `colours` is the number of colours the terminal has (0 when none).
inline TerminalStyle terminalStyleOf(std::uint8_t attr, int colours) {
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    TerminalStyle style;
    style.blink = (attr & 0x80) != 0;
    if (colours >= 16) {
        style.foreground = terminalColourOf(fg);
        style.background = terminalColourOf(bg);
    } else if (colours >= 8) {
        style.foreground = terminalColourOf(fg & 7);
        style.background = terminalColourOf(bg);
        style.bold = fg >= 8;
    } else {
        // Brightness of the PC colours as a monochrome screen would rank them.
        static constexpr std::array<int, 16> kLight = {0, 1, 4, 5, 2, 3, 5,  7,
                                                       4, 5, 8, 9, 6, 7, 10, 11};
        style.bold = fg >= 8;
        style.reverse = kLight[bg] > kLight[fg];
        style.invisible = fg == bg;
    }
    return style;
}

}  // namespace rtaf
