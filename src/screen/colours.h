// The colour pairs of the reader, each in a monochrome and a colour variant.
// Every place that changes colours sets the normal colours back before it
// returns.
#pragma once

namespace rtaf {

class Session;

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
void setColours(Session& s, const SchemePair& pair);
void setNormalColours(Session& s);
void setBarColours(Session& s);
void setFieldColours(Session& s);

}  // namespace rtaf
