// The two ways out of the reader: the quit dialog (Esc or Q), which offers to
// save the bookmark, and the immediate exit of Alt+X.
#pragma once

namespace rtaf {

class Session;

// Returns only when the reader decides to go on reading.
void quitDialog(Session& s);
// Ends the run at once, leaving the screen as it is.
[[noreturn]] void immediateExit(Session& s);

// The hot-key slots of Alt+X, switched off while the quit question is up.
inline constexpr int kAltXSlots[] = {0, 1, 2, 3};

}  // namespace rtaf
