#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rtaf {
namespace {

TEST(Cp437, GlyphsOfKeyBytes) {
    struct Case {
        int byte;
        char32_t glyph;
    } cases[] = {
        {0, U' '},        {1, U'\u263A'},   {15, U'\u263C'},  {16, U'\u25BA'},  {31, U'\u25BC'},
        {'A', U'A'},      {127, U'\u2302'}, {128, U'\u00C7'}, {130, U'\u00E9'}, {176, U'\u2591'},
        {177, U'\u2592'}, {178, U'\u2593'}, {179, U'\u2502'}, {186, U'\u2551'}, {187, U'\u2557'},
        {188, U'\u255D'}, {200, U'\u255A'}, {201, U'\u2554'}, {205, U'\u2550'}, {219, U'\u2588'},
        {225, U'\u00DF'}, {254, U'\u25A0'}, {255, U'\u00A0'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(c.byte)), c.glyph) << "byte " << c.byte;
    }
}

TEST(Cp437, EveryByteHasItsOwnVisibleGlyph) {
    // A slip in the table shows up as two bytes sharing a glyph or as a
    // control character that would reach the terminal unmapped.
    std::set<char32_t> seen;
    // Starts at 1 because byte 0 and the space share the blank glyph. Byte 0 is therefore the one
    // byte that has no unique glyph and no round trip.
    for (int b = 1; b < 256; ++b) {
        const char32_t glyph = cp437ToUnicode(static_cast<std::uint8_t>(b));
        // A glyph below 32 or from 127 to 159 would be a C0 or C1 control character, so the
        // terminal would act on it instead of drawing it.
        EXPECT_FALSE(glyph < 32 || (glyph >= 127 && glyph < 160)) << "byte " << b;
        EXPECT_TRUE(seen.insert(glyph).second) << "byte " << b << " repeats a glyph";
        // The round trip depends on glyphs being unique, because unicodeToCp437 returns the first
        // byte that matches.
        EXPECT_EQ(unicodeToCp437(glyph), b) << "byte " << b;
    }
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoByte) {
    // The euro sign, a CJK ideograph, a capital A with grave and an emoji are all outside the code
    // page.
    for (char32_t ch : {U'\u20AC', U'\u4E00', U'\u00C0', U'\U0001F600'}) {
        EXPECT_FALSE(unicodeToCp437(ch).has_value()) << static_cast<unsigned>(ch);
    }
}

TEST(Cp437, AsciiFallback) {
    struct Case {
        int byte;
        char shown;
    } cases[] = {
        {0, ' '},   {'A', 'A'}, {'~', '~'}, {15, '*'},  {16, '>'},  {24, '^'},
        {127, '^'}, {130, 'e'}, {154, 'U'}, {176, '#'}, {177, '#'}, {178, '#'},
        {179, '|'}, {186, '|'}, {196, '-'}, {205, '-'}, {201, '+'}, {188, '+'},
        {197, '+'}, {219, '#'}, {225, '?'}, {255, ' '},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asciiFallback(static_cast<std::uint8_t>(c.byte)), c.shown) << "byte " << c.byte;
    }
    // Every one of the 256 bytes must give printable ASCII, including the table entries marked
    // '_', which are shown as '?'.
    for (int b = 0; b < 256; ++b) {
        const char shown = asciiFallback(static_cast<std::uint8_t>(b));
        EXPECT_TRUE(shown >= 32 && shown < 127) << "byte " << b;
    }
}

TEST(Cp437, LineShapes) {
    using L = LineGlyph;
    struct Case {
        int byte;
        LineGlyph shape;
    } cases[] = {
        {179, L::Vertical},    {186, L::Vertical},   {196, L::Horizontal}, {205, L::Horizontal},
        {218, L::TopLeft},     {201, L::TopLeft},    {213, L::TopLeft},    {191, L::TopRight},
        {187, L::TopRight},    {192, L::BottomLeft}, {200, L::BottomLeft}, {217, L::BottomRight},
        {188, L::BottomRight}, {195, L::LeftTee},    {204, L::LeftTee},    {180, L::RightTee},
        {185, L::RightTee},    {194, L::TopTee},     {203, L::TopTee},     {193, L::BottomTee},
        {202, L::BottomTee},   {197, L::Cross},      {206, L::Cross},      {216, L::Cross},
        {178, L::None},        {219, L::None},       {'+', L::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lineGlyphOf(static_cast<std::uint8_t>(c.byte)), c.shape) << "byte " << c.byte;
    }
}

TEST(Cp437, Utf8TextBecomesCodePageBytes) {
    struct Case {
        const char* what;
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {"ASCII", "Reader 1abc", "Reader 1abc"},
        {"letters the code page has", "Zo\u00EB \u00C9lan \u00DF", "Zo\x89 \x90lan \xE1"},
        {"characters it lacks", "\u20AC\u4E00\U0001F600x", "???x"},
        {"glyphs of control bytes and control characters", "\u263A\t\u2302", "???"},
        {"bytes that are not UTF-8", "a\xFF\xC3", "a??"},
        {"an overlong slash", "\xC0\xAF", "??"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8ToCp437(c.utf8), c.bytes) << c.what;
}

TEST(Cp437, LetterCasesPairTheSameLetters) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const std::uint8_t upper = cp437Upper(byte);
        const std::uint8_t lower = cp437Lower(byte);
        // No byte may change under both functions, so no byte counts as both a capital and a small
        // letter.
        EXPECT_FALSE(upper != byte && lower != byte) << b;
        // Capital and small letter lie 32 apart in Latin-1, where all of these come from.
        if (upper != byte) {
            // For a small letter, adding 32 to the capital's code point must give the byte's own
            // code point, and lowering the capital must give the byte back.
            EXPECT_EQ(cp437ToUnicode(upper) + 32, cp437ToUnicode(byte)) << b;
            EXPECT_EQ(cp437Lower(upper), byte) << b;
        }
        if (lower != byte) {
            EXPECT_EQ(cp437ToUnicode(lower), cp437ToUnicode(byte) + 32) << b;
        }
        // Every small letter whose capital the code page has is paired.
        const char32_t u = cp437ToUnicode(byte);
        // Small Latin letters are a-z and U+00E0 to U+00FE without U+00F7, the division sign.
        // Whenever the capital 32 below also has a byte, the pair must be in the table.
        const bool smallLatin = (u >= U'a' && u <= U'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7);
        if (smallLatin && unicodeToCp437(u - 32)) {
            EXPECT_NE(upper, byte) << b;
        }
    }
}

}  // namespace
}  // namespace rtaf
