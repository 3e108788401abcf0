// The tables compiled into the reader: the chapter table (titles, chapter
// numbers and start pages of the book's 23 chapters and its references) and
// the twelve lines of command-line help that follow it in the same store.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "book/book.h"

namespace rtaf {

// The store in the order it is read: 25 titles, 25 chapter numbers, 25 start
// pages, then the help lines.
std::span<const std::string_view> compiledStore();

inline constexpr int kHelpLines = 12;
// The command-line help lines, read from the store after the table.
std::span<const std::string_view> commandHelpLines();

}  // namespace rtaf
