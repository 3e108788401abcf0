// Saving and restoring the characters under a pop-up frame, and scrolling a
// rectangle of the screen by whole rows.
#pragma once

#include <cstdint>

namespace rtaf {

struct Display;

struct Region {
    int top;
    int left;
    int bottom;
    int right;
};
// The area saved for a frame of the given height and width: a little larger
// than the frame with its shadow.
Region regionFor(int height, int width);

void saveRegion(Display& d, int height, int width);
// Writes the saved characters back, all in normal colours.
void restoreRegion(Display& d, int height, int width);

// Moves the rectangle up (lines > 0) or down (lines < 0) and fills the opened
// rows with blanks in `attribute`.
void scrollWindow(Display& d, int top, int left, int bottom, int right, int lines,
                  std::uint8_t attribute);

}  // namespace rtaf
