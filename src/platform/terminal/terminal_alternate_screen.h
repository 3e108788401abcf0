// The terminal's alternate screen: curses switches to it at the start and
// back at the end (and around a stop), so the reader's screens never reach
// the shell's screen or its scrollback. A terminal without one is cleared at
// the end instead.
#pragma once

namespace rtaf {

// Call while the curses screen is set up: whether the terminal has both ways,
// to the alternate screen and back.
bool hasAlternateScreen();

// Call after endwin on a terminal without an alternate screen: blanks it, the
// cursor home, so only what is printed after the end stays.
void clearAfterEnd();

// Call after endwin: puts the cursor at the start of `row` (0-based).
void moveCursorAfterEnd(int row);

}  // namespace rtaf
