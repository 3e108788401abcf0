// Moving the reading view to a place the reader names: a chapter by its
// number or its name, a printed page, a word or phrase, or the next place of
// the last phrase found.
//
// A go-to never computes a file position from a table. It builds a byte
// pattern, scans the book file for its first occurrence from a start
// position, and hands the main loop a jump to a point shortly before the
// match together with the chapter, page and line the redrawn window starts
// from. Nothing here draws the book's text; the go-to's own box is gone when
// runGoTo returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rtaf {

class Session;

// The go-to kinds, numbered as the tools menu hands them on.
namespace go_to_kind {
inline constexpr int kRepeat = 2;
inline constexpr int kChapterNumber = 3;
inline constexpr int kPageNumber = 4;
inline constexpr int kChapterName = 5;
inline constexpr int kPhrase = 6;
}  // namespace go_to_kind

// Runs the go-to `toolChoice` (2 to 6). On return toolChoice is 0; after a
// match jumpOffset, chapterNumber, pageNumber, pageLine and redrawPage are
// set for the main loop, and in every case the text block is lent out so that
// the main loop reloads it.
void runGoTo(Session& s, int& toolChoice);

// Where a match stands in the printed book, as far as the page marks around it
// tell. A value the marks in reach do not settle is left empty.
struct PageLocation {
    std::optional<int> page;
    std::optional<int> line;
    bool operator==(const PageLocation&) const = default;
};

// Page and line of the match that starts at index `hit` of `bytes`. A page
// mark counts only behind at least patternLength - 1 blanks. The page is the
// number after the next page mark (the one that closes the match's page), or
// one more than the number after the previous mark when the closing one is
// not in reach; the line is the number of line ends between the previous mark
// and the match. `textBegins` is the index at which the book's text starts
// when the bytes reach back that far: marks before it are not the text's, and
// with no mark between it and the match the match is on the first page, whose
// lines count from there. `reachesEnd` says the bytes run to the end of the
// book file, so nothing can follow a mark that stands at their end.
PageLocation locatePage(std::string_view bytes, std::size_t hit, std::size_t patternLength,
                        std::optional<std::size_t> textBegins, bool reachesEnd);

// Scans the book file from the 1-based position scanStart for the first
// occurrence of `pattern` (given in capitals; the book's letters a to z are
// compared as capitals), in chunks that overlap so that no occurrence is
// missed. Esc between two chunks stops the scan. On a match sets jumpOffset
// to the chunk-relative point the go-tos back off from, and pageNumber and
// pageLine to the match's page and line, and returns the match's position;
// otherwise returns nothing and leaves them as they were. Uses the text block
// as its buffer.
std::optional<std::int64_t> findInBook(Session& s, const std::string& pattern, std::int32_t scanStart);

// The chapter-table row of the chapter that printed page `page` lies in: the
// last row, references included, whose start page is not after it; 0 before
// the first chapter.
int chapterOfPage(const Session& s, int page);

}  // namespace rtaf
