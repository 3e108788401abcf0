// The control strings of the terminal in use, read from its terminfo entry,
// in the form the presenter takes them. Call while the curses screen is set
// up; the parameterised strings are filled in when used and must not be used
// after the screen is gone.
#pragma once

#include "platform/terminal_presenter.h"

namespace rtaf {

// `utf8` tells whether glyphs go out as UTF-8 (otherwise as single bytes).
TerminalPresenter::Controls terminalControls(bool utf8);

}  // namespace rtaf
