// Keeps a curses program on the terminal's main screen. Terminals with an
// alternate screen would otherwise restore the shell's screen at the end and
// take the program's last screen (a help text, a final message) with it.
#pragma once

namespace rtaf {

// Call right after the curses screen is created, before anything is drawn.
void keepMainScreen();

// Call after endwin: puts the cursor at the start of `row` (0-based).
void moveCursorAfterEnd(int row);

}  // namespace rtaf
