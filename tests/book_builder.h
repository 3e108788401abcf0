// Small book files for tests: front matter up to the start of the text, a
// line end at the start of the text, then
// numbered lines in printed pages (60 lines unless asked otherwise), each
// ended by its page-mark line, with chapter marks where asked. Every text line is unique, so a test
// can tell exactly which line is on which row.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace rtaf::testing {

struct BookLayout {
    int pages = 10;
    int textStart = 19080;
    // Chapter marks: book line number (1-based, counting every line of the
    // text) -> chapter-table row. The line holds the mark and the title.
    std::map<int, int> chapters;
    // Titles for the chapter lines, by row.
    std::map<int, std::string> titles;
    // Extra bytes after the last page (e.g. a last line without CR).
    std::string tail;
    // A line before the first page (its CR LF is added): moves all the
    // pages after it further into the file.
    std::string lead;
    // Characters after the line number on each text line, to make lines longer.
    int padding = 30;
    // Lines of each page, its page-mark line included: fewer than 60 makes
    // page marks come thick.
    int linesPerPage = 60;
};

struct Book {
    std::string bytes;
    // The text shown for each book line, in order (marks and control bytes removed).
    std::vector<std::string> shownLines;
};

Book buildBook(const BookLayout& layout);

// A book of `pages` pages and nothing else special.
inline BookLayout pagesOnly(int pages) {
    BookLayout layout;
    layout.pages = pages;
    return layout;
}

// What the line shows: bytes 32-126 only.
std::string shownText(const std::string& line);

}  // namespace rtaf::testing
