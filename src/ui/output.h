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

struct Display;

void printAt(Display& d, std::string& text, int row, int col);
void printAt(Display& d, std::string&& text, int row, int col);

// Makes the whole screen the output area, and the text window again.
void releaseWindow(Display& d);
void restoreWindow(Display& d);

void showStatus(Display& d, std::string& text);
void showStatus(Display& d, std::string&& text);
void showChapter(Display& d, const std::string& title, const std::string& number);
void showPageLine(Display& d, const std::string& page, const std::string& line);

struct BoxPlacement {
    int top;
    int left;
};
BoxPlacement boxPlacement(int height, int width);
void drawBox(Display& d, int height, int width);

// Cursor helpers.
void hideCursor(Display& d);
void showCursorAt(Display& d, int row, int col);

}  // namespace rtaf
