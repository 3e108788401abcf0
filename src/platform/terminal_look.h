// What a terminal shows, as the presenter keeps it: the look of each cell
// (a glyph and its style, packed), the control strings the terminal offers,
// and the state of the terminal as far as it is known (cells, cursor, style,
// scroll region). Shared by the presenter, its scroll planning and its
// cursor moves. Pure data, no I/O.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rtaf {

// How one cell is drawn, packed: colours in the terminal's numbering (0-15,
// or the terminal's default) and renditions.
namespace cellstyle {
inline constexpr std::uint32_t kDefaultColour = 31;
inline constexpr std::uint32_t kBold = 1u << 10;
inline constexpr std::uint32_t kBlink = 1u << 11;
inline constexpr std::uint32_t kReverse = 1u << 12;
inline constexpr std::uint32_t kLineGraphics = 1u << 13;  // the alternate character set
inline constexpr std::uint32_t kRenditions = kBold | kBlink | kReverse;

// `foreground` and `background` are terminal colour numbers, -1 for the default.
constexpr std::uint32_t make(int foreground, int background, bool bold, bool blink, bool reverse) {
    const auto colour = [](int c) { return c < 0 ? kDefaultColour : static_cast<std::uint32_t>(c & 15); };
    return colour(foreground) | colour(background) << 5 | (bold ? kBold : 0) | (blink ? kBlink : 0) |
           (reverse ? kReverse : 0);
}
constexpr int foreground(std::uint32_t style) {
    const auto c = static_cast<int>(style & 31);
    return c == static_cast<int>(kDefaultColour) ? -1 : c;
}
constexpr int background(std::uint32_t style) {
    const auto c = static_cast<int>(style >> 5 & 31);
    return c == static_cast<int>(kDefaultColour) ? -1 : c;
}
constexpr std::uint32_t withBackground(std::uint32_t style, int background) {
    return (style & ~(31u << 5)) | (make(-1, background, false, false, false) & (31u << 5));
}
}  // namespace cellstyle

// What one terminal cell shows: a glyph (of Unicode's first 65,536, where
// every glyph of the text screen lies) and its style, in four bytes, so that
// whole screens compare and move quickly.
struct Look {
    std::uint16_t ch = U' ';
    std::uint16_t style = cellstyle::make(-1, -1, false, false, false);
    bool operator==(const Look& other) const {
        return std::bit_cast<std::uint32_t>(*this) == std::bit_cast<std::uint32_t>(other);
    }

    // Blanks that look alike compare equal: a blank shows only its
    // background (or, in reverse video, its colours and brightness).
    static Look of(char32_t ch, std::uint32_t style) {
        using namespace cellstyle;
        if (ch == U' ' && (style & kLineGraphics) == 0) {
            style &= (style & kReverse) ? ~kBlink : (31u << 5);
            if ((style & kReverse) == 0) style |= kDefaultColour;
        }
        return Look{static_cast<std::uint16_t>(ch <= 0xFFFF ? ch : U'?'), static_cast<std::uint16_t>(style)};
    }
    bool blank() const { return ch == U' ' && (style & cellstyle::kLineGraphics) == 0; }
};
static_assert(sizeof(Look) == 4, "rows of looks are compared as bytes");

// The control strings of a terminal (terminfo, in the terminal machine),
// parameterised ones as functions; a missing one is empty and the presenter
// does without it.
struct TerminalControls {
    std::string clear;  // clear the screen, cursor home
    std::string sgr0;   // all renditions and colours off
    std::string bold, blink, reverse;
    std::string enterLineGraphics, exitLineGraphics;
    std::string eraseLine;  // to the end of the line
    std::string hideCursor, showCursor;
    std::string carriageReturn, down, up, left, home;  // one step each
    std::string scrollForward, scrollBack;             // one line at the region's edge
    bool backColourErase = false;  // erasing fills with the current background
    bool autoMargin = true;
    bool eatNewlineGlitch = true;  // after the last column the cursor waits
    bool newlineReturns = false;   // the line feed also returns the carriage
    std::function<std::string(int row, int col)> moveTo;
    std::function<std::string(int row)> row;
    std::function<std::string(int col)> column;
    std::function<std::string(int n)> right, leftBy, upBy, downBy;
    std::function<std::string(int top, int bottom)> scrollRegion;
    std::function<std::string(int n)> scrollForwardBy, scrollBackBy;
    std::function<std::string(int colour)> foreground, background;
    // Repeats the (ASCII) glyph just written `n` more times.
    std::function<std::string(int n)> repeat;
    bool utf8 = true;
};

// A parameterised control string, filled in once for each number: the
// same moves and colours come back on every update.
class FilledControl {
  public:
    explicit FilledControl(std::function<std::string(int)> make) : make_(std::move(make)) {}
    explicit operator bool() const { return static_cast<bool>(make_); }
    // Valid until the next call.
    const std::string& operator()(int n) const {
        if (n < 0 || n >= kMost) {
            scratch_ = make_(n);
            return scratch_;
        }
        const auto i = static_cast<std::size_t>(n);
        if (i >= kept_.size()) kept_.resize(i + 1);
        if (!kept_[i].made) kept_[i] = Kept{make_(n), true};
        return kept_[i].text;
    }

  private:
    static constexpr int kMost = 1024;
    struct Kept {
        std::string text;
        bool made = false;
    };
    std::function<std::string(int)> make_;
    mutable std::vector<Kept> kept_;
    mutable std::string scratch_;
};

// No real look has this style.
inline constexpr Look kUnknownLook{0xFFFF, 0xFFFF};
inline constexpr std::uint32_t kUnknownStyle = 0xFFFFFFFF;

struct ShownTerminal {
    int rows = 0;
    int cols = 0;
    std::vector<Look> shown;
    int row = -1;  // the cursor; -1 unknown
    int col = -1;  // -1 unknown (also after writing the last column)
    std::uint32_t style = kUnknownStyle;
    int lineGraphics = -1;  // -1 unknown, 0 off, 1 on
    int top = -1;           // the scroll region; -1 unknown
    int bottom = -1;
    int cursorShown = -1;
    // Hashes of the shown rows, while known (rows that changed since have none).
    std::vector<std::uint64_t> rowHash;
    std::vector<char> hashKnown;
};

inline const Look* shownRow(const ShownTerminal& s, int r) {
    return s.shown.data() + static_cast<std::ptrdiff_t>(r) * s.cols;
}
inline Look* shownRow(ShownTerminal& s, int r) { return s.shown.data() + static_cast<std::ptrdiff_t>(r) * s.cols; }

// Whether a style makes erased cells look predictable, and how they look.
inline bool erasesTo(const TerminalControls& c, std::uint32_t style, Look& look) {
    if (style == kUnknownStyle || (style & cellstyle::kReverse) != 0) return false;
    const int bg = c.backColourErase ? cellstyle::background(style) : -1;
    look = Look::of(U' ', cellstyle::make(-1, bg, false, false, false));
    return true;
}

}  // namespace rtaf
