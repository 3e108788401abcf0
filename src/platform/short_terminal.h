// The text screen on a terminal of 24 rows, one short of the screen's 25.
// One row is left out: the bottom row while the output window ends above it
// (there the key legend or a notice repeats what the help says), the top row
// (the header) while the window reaches the bottom row (the legend is hidden
// and the bottom row holds text, prompts and messages). A layout is kept
// while the row it leaves out is blank, so a screen that lacks a header or
// a legend (the title screen, the name prompt) keeps all of what it shows;
// it changes only when that row gets something to show, and then always
// towards the window's choice, so rows blanking and filling as the text
// scrolls never make the view jump back and forth.
#pragma once

#include "platform/text_screen.h"

namespace rtaf {

// The fewest rows on which the whole reading view can be seen.
inline constexpr int kShortTerminalRows = TextScreen::kRows - 1;

// The row (1 or 25) a 24-row terminal leaves out of `screen`, given the one
// it left out last time.
int leftOutRow(const TextScreen& screen, int lastLeftOut);

// True when row `row` of `screen` shows no character.
bool rowIsBlank(const TextScreen& screen, int row);

}  // namespace rtaf
