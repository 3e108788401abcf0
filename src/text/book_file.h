// The book file and the text block.
//
// The reader never holds the book in memory: it holds one block of at most
// blockSize bytes of the book file with an index of the line ends (CR bytes)
// in it, and moves that block through the file as the reader pages. Line k of
// the block runs from the CR at lineIndex[k] (which ends the line before and
// is never shown) up to the byte before lineIndex[k + 1]; the last indexed line
// is never drawn from a block, because its end lies beyond it.
//
// Offsets into the book file are 1-based: offset 1 is its first byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/file.h"

namespace rtaf {

class Session;

inline constexpr const char* kBookFileName = "taftxt.dat";

// Opens the book file for the whole run. A missing, unreadable or too short
// book file ends the run with a message saying so.
void openBookFile(Session& s);

// Opens the book file for a reader of its own (the contents screens, batch
// printing) as openBookFile does: only a regular file is read, and one that
// cannot be used ends the run with a message saying so.
File openBookCopy(Session& s);

// Loads the block for a pending jump, a bookmark resume, or the start of the text.
void loadBlock(Session& s);
void buildLineIndex(Session& s);
// Moves the block on so that the line just drawn (nextLine) becomes its line 1.
// After a line cut by fitNextLine, the block starts at the line end that
// really closes it instead, and nextLine is 0: its line 1 is drawn next.
void loadNextBlock(Session& s);
// For a line nextLine whose end lies beyond the block (too long to share a
// block with the line before it), reads the block again from the line end
// that opens it. A line longer than a whole block is cut at the block's end,
// so that forward paging never stalls on it.
void fitNextLine(Session& s);
// Moves the block back so that its old line 1 becomes its last indexed line.
// When the line before it is too long for that, the block starts at the line
// end that opens that line instead, which is cut as fitNextLine cuts it.
// Returns true when the block already started at the start of the text.
bool loadPreviousBlock(Session& s);
// Reads the block again from the line end that opens line k, so that line k
// becomes line 1 and the lines after it that fit in a block come with it.
void startBlockAtLine(Session& s, int k);

// Empties the text block for another screen's use (a section, a scan) and
// asks for a reload. The reload brings the reading block back from where it
// was, so the reading view goes on at the reader's place; a jump requested
// meanwhile takes precedence.
void lendTextBlock(Session& s);

// Reads up to `length` bytes from 1-based `offset` of an open file into `into`;
// fewer arrive at the end of the file. Returns false on a read error.
bool readBytesAt(std::FILE* file, std::int64_t offset, std::int64_t length, std::string& into);

// As readBytesAt on the book file (or another handle on it), but a read
// error ends the run with "cannot read the book file".
void readBookBytes(std::FILE* book, std::int64_t offset, std::int64_t length, std::string& into);

// Empties the text block, its storage included, and reads `length` bytes of
// the book from 1-based `offset` into it.
void readIntoTextBlock(Session& s, std::int64_t offset, std::int64_t length);

// Size in bytes of the open book file.
std::int64_t bookFileSize(Session& s);

}  // namespace rtaf
