// Saving and restoring the characters under a pop-up frame, and scrolling a
// rectangle of the screen by whole rows.
#pragma once

#include <cstdint>

namespace rtaf {

class Session;

struct Region {
    int top;
    int left;
    int bottom;
    int right;
};
// The area saved for a frame of the given height and width: a little larger
// than the frame with its shadow.
Region regionFor(int height, int width);

void saveRegion(Session& s, int height, int width);
// Writes the saved characters back, all in normal colours.
void restoreRegion(Session& s, int height, int width);

// Moves the rectangle up (lines > 0) or down (lines < 0) and fills the opened
// rows with blanks in `attribute`.
void scrollWindow(Session& s, int top, int left, int bottom, int right, int lines,
                  std::uint8_t attribute);

}  // namespace rtaf
