// The reading view's fields of the header row that come from the book.
#pragma once

namespace rtaf {

class Session;

// Shows the chapter of the current chapterNumber in the header.
void showCurrentChapter(Session& s);

}  // namespace rtaf
