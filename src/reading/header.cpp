/*
 * Shows the chapter title and number in the header, clamping the chapter number so it always picks
 * a row inside the chapter table.
 */
#include "reading/header.h"

#include <algorithm>

#include "book/book.h"
#include "core/number_text.h"
#include "session/session.h"
#include "ui/output.h"

namespace rtaf {

void showCurrentChapter(Session& s) {
    const int row = std::clamp<int>(s.view.chapterNumber, 0, kChapterRows - 1);
    showChapter(s.display, s.book.chapterTable[static_cast<std::size_t>(row)].title,
                numberText(s.view.chapterNumber));
}

}  // namespace rtaf
