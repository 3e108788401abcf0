// The help and information texts, ten lines at a time in a framed box over
// the page. The page under the box comes back when the viewer closes.
#pragma once

#include <string>
#include <vector>

namespace rtaf {

class Session;

inline constexpr int kViewerMaxLines = 106;
inline constexpr int kViewerWindowLines = 10;

void showViewer(Session& s, int functionKey);

// The viewer's paging rules on the index of the top line, given the last index.
int viewerDown(int top, int last);
int viewerPageDown(int top, int last);
int viewerUp(int top);
int viewerPageUp(int top);

}  // namespace rtaf
