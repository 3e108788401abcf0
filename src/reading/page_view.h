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
// Stops early at the start of the text: then nextLine is 0, as no line lies
// above the window.
void showBackward(Session& s);

// The rows of the window that hold book lines, and so how far nextLine moves
// when the direction turns: the window's height, less the blank row the
// hidden legend left until a line is drawn there.
int windowLines(const Session& s);
// Before turning forward, brings the line below the window into the block:
// after a walk back across a block border the block ends at the window's
// top. Only the block and nextLine change; the same line stays next.
void reachLineBelowWindow(Session& s);
// Draws the window after the block for a jump is loaded. When fewer lines
// than linesToDraw are left from the jump to the end of the book, the block
// is read again from further back and nextLine set so that the window ends
// on the book's last line with a line on every row; the page counters go
// back with it. A book shorter than the window stands at its foot with
// blank rows above, as when it was opened.
void showJump(Session& s);
// The legend is hidden: row 25 joins the window as a blank row, which the
// next forward line fills instead of scrolling.
void uncoverBottomRow(Session& s);
// Draws the line that belongs on the blank row, if there is one: the line
// below the window, or at the end of the book the line above it. The text
// block must be the reading block.
void fillBlankRow(Session& s);
// The legend is shown again on row 25: the line there drops out of the window.
void coverBottomRow(Session& s);

}  // namespace rtaf
