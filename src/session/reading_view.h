// Where the reader is in the book and what the reading view is asked to do
// next: the header's chapter, page and line counters, the reading position,
// the line the next step draws, and the jump and reload requests.
#pragma once

#include <cstdint>

#include "core/flag.h"

namespace rtaf {

struct ReadingView {
    std::int16_t chapterNumber = 0;
    std::int16_t pageNumber = 1;
    std::int16_t pageLine = 1;
    std::int32_t positionOffset = 0;  // book-file offset of the reading position
    std::int32_t jumpOffset = 0;      // book-file offset of a pending jump, 0 = none
    Flag reloadBlock = true;
    std::int16_t linesToDraw = 26;
    // The block line drawn next: below the window going forward, above it going back.
    std::int16_t nextLine = 1;
    Flag movingBack;
    // The legend was hidden and the row it left is still blank: the window
    // holds one book line fewer than it has rows until the next line is drawn.
    bool bottomRowBlank = false;
};

}  // namespace rtaf
