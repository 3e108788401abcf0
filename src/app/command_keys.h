// The command keys of the reading view: Esc, q and Q open the quit dialog;
// the function keys open their screens and then put the header, the legend
// and the redraw the screen asked for back in order.
#pragma once

#include <string>

namespace rtaf {

class Session;

// Runs the operation of a command key (in the PC key form); false when `key`
// is none.
bool runCommandKey(Session& s, const std::string& key);
void handleFunctionKey(Session& s, int n);

}  // namespace rtaf
