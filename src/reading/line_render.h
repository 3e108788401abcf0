// Turning one line of the text block into the characters shown, and keeping
// the header's chapter, page and line-in-page counters as lines go by.
//
// Bytes 32-126 are text. A chapter mark (128-151) switches the chapter shown
// in the header; a page mark (158) followed by digits ends a printed page; 165
// is a neutral mark; everything else is never shown.
#pragma once

#include <string>
#include <string_view>

#include "book/page_marks.h"

namespace rtaf {

class Session;

inline constexpr int kLinesPerPage = 60;

// Renders line nextLine of the block into `visibleText` (which must be empty)
// and lets its marks act.
void renderLine(Session& s, bool backward, std::string& visibleText);
// The page number after the page mark at position p (0-based) of `line`.
int parsePageMark(std::string_view line, std::size_t p);
void stepPageLine(Session& s, bool backward);
void turnPageCounter(Session& s, bool backward);
// Whether line k of the block holds the book's last page mark, which going
// forward leaves the page counter on its own page.
bool holdsLastPageMark(const Session& s, int k);

}  // namespace rtaf
