// Searching the whole book for a pattern: every occurrence from the search
// start to the end of the book file, in exact or any-match mode, each
// reported as the printed page and the line within that page, to the screen,
// a file or the printer.
//
// The search never moves the reading position. It borrows the text block for
// its own reads, so the main loop reloads the reader's block afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace rtaf {

class Session;

// Runs the search dialog: mode 1 is the exact match, 0 the any-match search
// (capitals and small letters alike). Passes repeat after a failed one while
// the reader asks for another.
void searchBook(Session& s, int& searchMode);

// One occurrence, located in the printed book.
struct SearchHit {
    std::int64_t position = 0;  // 1-based book-file position of its first byte
    std::string pageDigits;     // the number of its printed page, as written in the book
    int lineInPage = 0;
};

struct ScanResult {
    bool foundAny = false;  // some occurrence was met
    bool stopped = false;   // the reader stopped it, or the hits could not be taken
    // What the scan cost: blocks read (re-reads included), and hits whose
    // page no block could hold whole, so that it was followed through the file.
    int blocksRead = 0;
    int pagesFollowed = 0;
};

// Scans the book for every occurrence of `pattern`, in order of position,
// and hands each to `onHit`, which returns false to stop the scan. With
// `foldText` the book's letters a to z are compared as capitals. Esc between
// two blocks stops the scan. Uses the text block as its buffer.
ScanResult scanBook(Session& s, const std::string& pattern, bool foldText,
                    const std::function<bool(const SearchHit&)>& onHit);

}  // namespace rtaf
