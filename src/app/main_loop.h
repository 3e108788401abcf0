// The reading view's key loop: the resting state of the reader once the first
// page is shown. Each pass carries out a reload that was asked for, then reads
// one key: paging keys move the view, keys of the command-key table run their
// operations, every other key is answered with a message.
#pragma once

namespace rtaf {

class Session;

// One pass of the loop; returns after handling at most one key. Blocks until a
// key or the next timer tick when there is nothing to do.
void mainLoopPass(Session& s);
// Never returns: the program ends by throwing ProgramEnd.
[[noreturn]] void runMainLoop(Session& s);

}  // namespace rtaf
