// The scrolling reading view. Lines come in one at a time: moving forward the
// window scrolls up and the new line is drawn on its bottom row, moving back
// it scrolls down and the line is drawn on its top row. The window is never
// repainted as a whole. Its bounds are read afresh for every line, because the
// legend toggle may change them between two lines.
#pragma once

namespace rtaf {

class Session;

// Draws linesToDraw lines at the bottom, starting with line nextLine. Stops
// early at the end of the book.
void showForward(Session& s);
// Draws up to linesToDraw lines at the top, going back from line nextLine.
// Stops early at the start of the text.
void showBackward(Session& s);

}  // namespace rtaf
