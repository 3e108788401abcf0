// The book as the reader holds it: the book file, open for the whole run,
// one block of it in memory with the index of its line ends, and the chapter
// table.
//
// The reader never holds the whole book: it holds one block of at most
// kBlockSize bytes of the book file with an index of the line ends (CR bytes)
// in it, and moves that block through the file as the reader pages. Line k of
// the block runs from the CR at lineIndex[k] (which ends the line before and
// is never shown) up to the byte before lineIndex[k + 1]; the last indexed line
// is never drawn from a block, because its end lies beyond it.
//
// Offsets into the book file are 1-based: offset 1 is its first byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/file.h"

namespace rtaf {

// Where the book's text starts in the book file; the bytes before it belong
// to the title and the tables.
inline constexpr std::int32_t kTextStart = 19080;
// The largest text block.
inline constexpr std::int32_t kBlockSize = 20000;
// The largest line index the text block may use.
inline constexpr int kLineIndexBound = 800;

struct ChapterRow {
    std::string title;
    std::string numberText;
    std::string startPage;
};

inline constexpr int kChapterRows = 25;
inline constexpr int kReferencesRow = 24;

struct Book {
    // Empties the block and its index and fills the chapter table from the
    // compiled-in store; the open file stays open.
    void reset();

    File file;
    std::string textBlock;
    std::array<std::int32_t, kLineIndexBound + 1> lineIndex{};
    std::int16_t lineCount = 0;
    std::int32_t blockOffset = 0;  // book-file offset of the first byte of textBlock
    // The text block holds the end of the book file: there is nothing to load after it.
    bool blockAtEnd = false;
    // Where the reading block was read from while another screen borrows the
    // text block; 0 when it is not lent out.
    std::int32_t lentBlockOffset = 0;
    std::array<ChapterRow, kChapterRows> chapterTable{};
};

}  // namespace rtaf
