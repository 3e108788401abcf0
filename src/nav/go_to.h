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
