// Reading the book file and indexing the text block (see book/book.h). A
// book file that cannot be used ends the run with a message saying which and
// why.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "book/book.h"
#include "platform/file.h"

namespace rtaf {

// Opens the book file for the whole run. A missing, unreadable or too short
// book file ends the run with a message saying so.
void openBookFile(Book& book, const std::filesystem::path& path);

// Opens the book file for a reader of its own (the contents screens, batch
// printing) as openBookFile does: only a regular file is read, and one that
// cannot be used ends the run with a message saying so.
File openBookCopy(const std::filesystem::path& path);

// Indexes the line ends of the text block.
void buildLineIndex(Book& book);

// Reads up to `length` bytes from 1-based `offset` of an open file into `into`;
// fewer arrive at the end of the file. Returns false on a read error.
bool readBytesAt(std::FILE* file, std::int64_t offset, std::int64_t length, std::string& into);

// As readBytesAt on the book file (or another handle on it), but a read
// error ends the run with "cannot read the book file".
void readBookBytes(std::FILE* book, std::int64_t offset, std::int64_t length, std::string& into);

// Empties the text block, its storage included, and reads `length` bytes of
// the book from 1-based `offset` into it.
void readIntoTextBlock(Book& book, std::int64_t offset, std::int64_t length);

// Size in bytes of the open book file.
std::int64_t bookFileSize(const Book& book);

// The bytes of block line k: from its opening CR up to the byte before the next one.
std::string_view blockLine(const Book& book, int k);

}  // namespace rtaf
