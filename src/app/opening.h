// The reader's start: from a prepared session to the first page of the book.
// Checks the display, reads the options, shows the title screen, settles the
// reader's name, offers the bookmark, draws the header, legend and clock and
// the first 26 lines, and enters the main loop.
#pragma once

namespace rtaf {

class Session;

[[noreturn]] void runOpeningSequence(Session& s);
void showTitleScreen(Session& s);
void drawHeaderRow(Session& s);


}  // namespace rtaf
