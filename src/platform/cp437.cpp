#include "platform/cp437.h"

#include <array>
#include <string_view>
#include <utility>

namespace rtaf {

namespace {

// Glyphs of the bytes 0-31 and 128-255; 32-127 are ASCII except 127.
// clang-format off
constexpr std::array<char32_t, 32> kLow = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Indexed by byte - 128, so entry 0 belongs to byte 128. The comments inside mark the byte that
// starts each row of 16.
constexpr std::array<char32_t, 128> kHigh = {
    // 128
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 144
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 160
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 176
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 192
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 208
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 224
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 240
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// ASCII stand-ins for the bytes 0-31 and 128-255. Letters keep their base
// letter so text stays readable; arrows and pointers keep their direction.
// '_' marks a byte with no good stand-in; it is shown as '?'.
constexpr std::string_view kLowAscii = " oo*****#o#____*><|!__-|^v><+-^v";
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAA"   // 128
    "E__ooouuyOUc___f"   // 144
    "aiounNao_--__!<>"   // 160
    "###|++++++|+++++"   // 176 (lines are refined by lineGlyphOf)
    "++++-+++++++++-+"   // 192
    "+++++++++++#####"   // 208
    "a_____u_________"   // 224
    "=_><__/~o..____#";  // 240

// clang-format on
static_assert(kLowAscii.size() == 32);
// The static asserts make a string of the wrong length a compile error rather than an index past
// the end.
static_assert(kHighAscii.size() == 128);

}  // namespace

// Checks run in order: bytes below 32 use kLow, 127 gets its own glyph, bytes 32-126 are their own
// code points, and 128-255 use kHigh.
char32_t cp437ToUnicode(std::uint8_t byte) {
    if (byte < 32) return kLow[byte];
    if (byte == 127) return U'\u2302';
    if (byte < 128) return byte;
    return kHigh[byte - 128];
}

std::optional<std::uint8_t> unicodeToCp437(char32_t ch) {
    // Printable ASCII is handled first. This is why a space gives 32 and never byte 0, whose glyph
    // is also a blank.
    if (ch >= 32 && ch < 127) return static_cast<std::uint8_t>(ch);
    // A linear search over the other bytes returns the first byte whose glyph matches. Bytes
    // 32-126 are skipped because the line above already covered them.
    for (int b = 1; b < 256; ++b) {
        if (b >= 32 && b < 127) continue;
        if (cp437ToUnicode(static_cast<std::uint8_t>(b)) == ch) return static_cast<std::uint8_t>(b);
    }
    return std::nullopt;
}

std::string utf8ToCp437(std::string_view text, char missing) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        // The lead byte sets the length: below 0x80 gives 1, 110xxxxx gives 2, 1110xxxx gives 3,
        // 11110xxx gives 4. A stray continuation byte or 0xF8 and above gives 0, which means
        // invalid.
        int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        char32_t ch = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // Each continuation byte must be present and match 10xxxxxx, and adds 6 bits. For example,
        // C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
        for (int k = 1; k < length; ++k) {
            if (i + static_cast<std::size_t>(k) >= text.size() ||
                (static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) {
                length = 0;
                break;
            }
            ch = ch << 6 | (static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        }
        // Overlong forms spell a character in more bytes than it needs.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // On an invalid or overlong form, only the lead byte is consumed. For C0 AF, the value
        // 0x2F is below 0x80, so it becomes one 'missing'; AF then fails as a lead and becomes a
        // second one.
        if (length == 0 || ch < kLeast[length]) {
            out += missing;
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(length);
        // The glyphs of the control bytes are pictures, not characters to store.
        const auto byte = unicodeToCp437(ch);
        // A character with no byte, such as a tab, or one that maps to a control byte (1-31) or
        // 127, becomes 'missing'. Only glyphs meant for printing are stored.
        out += byte && *byte >= 32 && *byte != 127 ? static_cast<char>(*byte) : missing;
    }
    return out;
}

namespace {

// Capital and small letter pairs above 127.
constexpr std::pair<std::uint8_t, std::uint8_t> kCasePairs[] = {
    {0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82}, {0x8E, 0x84}, {0x8F, 0x86}, {0x92, 0x91}, {0x99, 0x94}, {0xA5, 0xA4},
};

}  // namespace

// ASCII capitals move down by 32. Other bytes are looked up as the capital half of kCasePairs, and
// a byte not found there is returned unchanged.
std::uint8_t cp437Lower(std::uint8_t byte) {
    if (byte >= 'A' && byte <= 'Z') return static_cast<std::uint8_t>(byte + 32);
    for (const auto& [capital, small] : kCasePairs) {
        if (byte == capital) return small;
    }
    return byte;
}

// The mirror of cp437Lower: ASCII small letters move up by 32, and otherwise the byte is looked up
// as the small half of kCasePairs.
std::uint8_t cp437Upper(std::uint8_t byte) {
    if (byte >= 'a' && byte <= 'z') return static_cast<std::uint8_t>(byte - 32);
    for (const auto& [capital, small] : kCasePairs) {
        if (byte == small) return capital;
    }
    return byte;
}

// The order of checks matters. Control bytes use kLowAscii, 32-126 stand for themselves, 127 and
// 255 are fixed, and then the line shape is tried before kHighAscii. For example, 201 gives
// TopLeft and so '+', while 176 has no shape and falls to kHighAscii's '#'.
char asciiFallback(std::uint8_t byte) {
    const auto shown = [](char c) { return c == '_' ? '?' : c; };
    if (byte < 32) return shown(kLowAscii[byte]);
    if (byte < 127) return static_cast<char>(byte);
    if (byte == 127) return '^';
    if (byte == 255) return ' ';
    // Every shape other than None, Vertical and Horizontal is a corner, tee or cross, so the
    // default case draws them all as '+'.
    switch (lineGlyphOf(byte)) {
        case LineGlyph::None:
            break;
        case LineGlyph::Vertical:
            return '|';
        case LineGlyph::Horizontal:
            return '-';
        default:
            return '+';
    }
    return shown(kHighAscii[byte - 128]);
}

// Only bytes 179 to 218 have a shape. For example, 201 gives index 22: the third entry of the row
// that starts at 199, which is TopLeft.
LineGlyph lineGlyphOf(std::uint8_t byte) {
    using L = LineGlyph;
    // 179 to 218 in order: the same shape in single, double and mixed lines.
    // clang-format off
    static constexpr std::array<LineGlyph, 40> kShapes = {
        L::Vertical,    L::RightTee,    L::RightTee,    L::RightTee,     // 179 │ ┤ ╡ ╢
        L::TopRight,    L::TopRight,    L::RightTee,    L::Vertical,     // 183 ╖ ╕ ╣ ║
        L::TopRight,    L::BottomRight, L::BottomRight, L::BottomRight,  // 187 ╗ ╝ ╜ ╛
        L::TopRight,    L::BottomLeft,  L::BottomTee,   L::TopTee,       // 191 ┐ └ ┴ ┬
        L::LeftTee,     L::Horizontal,  L::Cross,       L::LeftTee,      // 195 ├ ─ ┼ ╞
        L::LeftTee,     L::BottomLeft,  L::TopLeft,     L::BottomTee,    // 199 ╟ ╚ ╔ ╩
        L::TopTee,      L::LeftTee,     L::Horizontal,  L::Cross,        // 203 ╦ ╠ ═ ╬
        L::BottomTee,   L::BottomTee,   L::TopTee,      L::TopTee,       // 207 ╧ ╨ ╤ ╥
        L::BottomLeft,  L::BottomLeft,  L::TopLeft,     L::TopLeft,      // 211 ╙ ╘ ╒ ╓
        L::Cross,       L::Cross,       L::BottomRight, L::TopLeft,      // 215 ╫ ╪ ┘ ┌
    };
    // clang-format on
    if (byte < 179 || byte > 218) return LineGlyph::None;
    return kShapes[byte - 179];
}

}  // namespace rtaf
