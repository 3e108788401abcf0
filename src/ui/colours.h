// The colour pairs of the reader, each in a monochrome and a colour variant.
// Every place that changes colours sets the normal colours back before it
// returns.
#pragma once

namespace rtaf {

struct Display;

// Colour numbers of the PC text screen.
inline constexpr int kColBlack = 0;
inline constexpr int kColBlue = 1;
inline constexpr int kColGreen = 2;
inline constexpr int kColCyan = 3;
inline constexpr int kColRed = 4;
inline constexpr int kColMagenta = 5;
inline constexpr int kColBrown = 6;
inline constexpr int kColWhite = 7;
inline constexpr int kColGrey = 8;
inline constexpr int kColBright = 8;  // added to a foreground to make it bright
inline constexpr int kColBlink = 16;  // added to a foreground to make it blink

struct ColourPair {
    int foreground;
    int background;
};

struct SchemePair {
    ColourPair mono;
    ColourPair colour;
};

namespace scheme {
inline constexpr SchemePair kNormal{{7, 0}, {0, 3}};
inline constexpr SchemePair kBar{{0, 7}, {15, 1}};
inline constexpr SchemePair kField{{0, 7}, {1, 7}};
inline constexpr SchemePair kAlert{{31, 0}, {4, 7}};
inline constexpr SchemePair kShadow{{0, 0}, {8, 0}};
inline constexpr SchemePair kStar{{15, 0}, {12, 3}};
}  // namespace scheme

// Sets the pair of the scheme in use (monochrome when monoFlag is set).
void setColours(Display& d, const SchemePair& pair);
void setNormalColours(Display& d);
void setBarColours(Display& d);
void setFieldColours(Display& d);

}  // namespace rtaf
