// Positioned output and the fixed parts of the screen: the status line, the
// chapter and page fields of the header row, and the centred pop-up frame.
//
// printAt empties the caller's text after writing it; the page view relies on
// that to start every line with an empty text. The writers of rows 1 and 25
// release the text window, hold the clock off while they work, and put both
// back before they return.
#pragma once

#include <string>

namespace rtaf {

class Session;

void printAt(Session& s, std::string& text, int row, int col);
void printAt(Session& s, std::string&& text, int row, int col);

// Makes the whole screen the output area, and the text window again.
void releaseWindow(Session& s);
void restoreWindow(Session& s);

void showStatus(Session& s, std::string& text);
void showStatus(Session& s, std::string&& text);
void showChapter(Session& s, const std::string& title, const std::string& number);
void showPageLine(Session& s, const std::string& page, const std::string& line);
// Shows the chapter of the current chapterNumber in the header.
void showCurrentChapter(Session& s);

struct BoxPlacement {
    int top;
    int left;
};
BoxPlacement boxPlacement(int height, int width);
void drawBox(Session& s, int height, int width);

// Cursor helpers.
void hideCursor(Session& s);
void showCursorAt(Session& s, int row, int col);

}  // namespace rtaf
