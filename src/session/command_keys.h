// The command keys of the reading view: Esc, q and Q open the quit dialog;
// the function keys open their screens and then put the header, the legend
// and the redraw the screen asked for back in order.
#pragma once

namespace rtaf {

class Session;

void installCommandKeys(Session& s);
void handleFunctionKey(Session& s, int n);

}  // namespace rtaf
