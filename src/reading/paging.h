// The paging steps of the reading view: a number of lines forward or back,
// and Home and End, which page by the book's printed pages. A step that turns
// the direction first moves nextLine from one side of the window to the other.
#pragma once

namespace rtaf {

class Session;

void forwardStep(Session& s, int lines);
void backwardStep(Session& s, int lines);
void backwardPage(Session& s);
void forwardPage(Session& s);

}  // namespace rtaf
