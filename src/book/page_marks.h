// The marks in the book's text, and page marks as the searches and go-tos find
// them: a run of blanks ending in the page mark byte (the pattern), followed
// by the page's number in up to four digits.
//
// Bytes 32-126 are text. A chapter mark (128-151) switches the chapter shown
// in the header; a page mark (158) followed by digits ends a printed page; 165
// is a neutral mark; everything else is never shown.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>


namespace rtaf {

inline constexpr unsigned char kPageMark = 158;
inline constexpr unsigned char kNeutralMark = 165;
inline constexpr unsigned char kFirstChapterMark = 128;
inline constexpr unsigned char kLastChapterMark = 151;

inline constexpr std::size_t kPageNumberBytes = 4;

// Whether a mark of `patternLength` bytes ends at index `end` of `bytes`.
inline bool pageMarkEndsAt(std::string_view bytes, std::size_t end, std::size_t patternLength) {
    if (patternLength == 0 || end >= bytes.size() || end + 1 < patternLength ||
        static_cast<unsigned char>(bytes[end]) != kPageMark) {
        return false;
    }
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(end + 1 - patternLength),
                       bytes.begin() + static_cast<std::ptrdiff_t>(end), [](char c) { return c == ' '; });
}

// The digits among the four bytes after the mark that starts at `mark`, in order.
inline std::string pageDigitsAfter(std::string_view bytes, std::size_t mark, std::size_t patternLength) {
    std::string digits;
    const std::size_t from = mark + patternLength;
    for (std::size_t i = from; i < from + kPageNumberBytes && i < bytes.size(); ++i) {
        if (bytes[i] >= '0' && bytes[i] <= '9') digits.push_back(bytes[i]);
    }
    return digits;
}

// The number those digits make, 0 when there are none.
inline int pageNumberAfter(std::string_view bytes, std::size_t mark, std::size_t patternLength) {
    int value = 0;
    for (char c : pageDigitsAfter(bytes, mark, patternLength)) value = value * 10 + (c - '0');
    return value;
}

}  // namespace rtaf
