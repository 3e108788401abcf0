// Code page 437, the character set of the PC's text screen, and how its bytes
// are shown on a terminal. Every byte has a glyph: the control bytes 1-31 and
// 127 are the little pictures the PC's character generator draws for them, so
// no byte of any data file ever needs to reach a terminal unmapped.
//
// Terminals that cannot show Unicode get a plain stand-in: line-drawing
// characters become the terminal's own line graphics where it has them (see
// lineGlyphOf) or '+', '-', '|', shades '#', accented letters their base
// letter, anything else '?'.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rtaf {

// The Unicode character drawn for a byte. 0 is drawn as a blank; 255, the
// non-breaking space, as U+00A0.
char32_t cp437ToUnicode(std::uint8_t byte);

// The byte whose glyph is `ch`, if any (U+0020 gives 32, not 0).
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

// Text in UTF-8 as code-page-437 bytes. A character the code page has no
// glyph for, a control character and a byte that is not UTF-8 each become
// `missing`.
std::string utf8ToCp437(std::string_view text, char missing = '?');

// The other case of a code-page-437 letter: a-z and the accented letters the
// code page has in both cases; every other byte stays as it is.
std::uint8_t cp437Lower(std::uint8_t byte);
std::uint8_t cp437Upper(std::uint8_t byte);

// A printable ASCII character (32-126) standing in for a byte on a terminal
// without Unicode.
char asciiFallback(std::uint8_t byte);

// The shape of a box-drawing byte (179-218), single and double lines alike,
// so a terminal's line graphics can draw it. Tees are named by the side their
// stem points away from, as in the usual terminal line-graphics sets:
// LeftTee is the tee on a box's left edge.
enum class LineGlyph : std::uint8_t {
    None,
    Vertical,
    Horizontal,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    LeftTee,    // ├
    RightTee,   // ┤
    TopTee,     // ┬
    BottomTee,  // ┴
    Cross,      // ┼
};

LineGlyph lineGlyphOf(std::uint8_t byte);

}  // namespace rtaf
