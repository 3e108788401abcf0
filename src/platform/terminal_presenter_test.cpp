/*
 * Checks the terminal presenter by feeding every update it produces into an emulated terminal,
 * then comparing the emulated cells and cursor with the screen that was asked for. Kind lists a
 * terminal's capabilities; controlsFor turns one into the presenter's control strings, and
 * FakeTerminal interprets exactly those strings and fails the test on anything else. Screen holds
 * the wanted cells and the edits made to them, present sends one update through, and expectShows
 * compares the two. The tests call assumeCleared before the first update and invalidate after the
 * terminal has been scribbled over. They call finish at the end, which must leave the terminal
 * back in its plain state.
 */
#include "platform/terminal_presenter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace rtaf {
namespace {

using namespace cellstyle;

// What kind of terminal a test runs against: the presenter gets the matching
// control strings and the emulated terminal behaves accordingly.
struct Kind {
    // The fields after name are set by position in kKinds, so their order here fixes which
    // capability each entry in that table changes.
    const char* name;
    bool backColourErase = true;
    bool scrolls = true;     // scroll region and scroll strings
    bool movesBy = true;     // parameterised relative moves, row and column
    bool repeats = true;     // repeat the last glyph
    bool eatNewlineGlitch = true;
    // When set, a line feed also returns the emulated cursor to column 0, so the presenter cannot
    // count on the column staying put across a newline.
    bool newlineReturns = false;
    bool utf8 = true;
};

// Builds one control string from a printf pattern; patterns with a single %d ignore b. The 32-byte
// buffer holds the short sequences built in these tests.
std::string format(const char* pattern, int a, int b = 0) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// Strings and functions for capabilities the kind lacks are never assigned here. The presenter
// must then reach the same screen with absolute moves, rewritten text and glyphs sent one by one.
TerminalPresenter::Controls controlsFor(const Kind& k) {
    TerminalPresenter::Controls c;
    c.clear = "\x1b[H\x1b[2J";
    c.sgr0 = "\x1b(B\x1b[m";
    c.bold = "\x1b[1m";
    c.blink = "\x1b[5m";
    c.reverse = "\x1b[7m";
    c.enterLineGraphics = "\x1b(0";
    c.exitLineGraphics = "\x1b(B";
    c.eraseLine = "\x1b[K";
    c.hideCursor = "\x1b[?25l";
    c.showCursor = "\x1b[?25h";
    c.carriageReturn = "\r";
    c.down = "\n";
    c.up = "\x1b[A";
    c.left = "\b";
    c.home = "\x1b[H";
    c.backColourErase = k.backColourErase;
    c.autoMargin = true;
    c.eatNewlineGlitch = k.eatNewlineGlitch;
    c.newlineReturns = k.newlineReturns;
    c.utf8 = k.utf8;
    // Positions are 0-based in the presenter and 1-based on the wire: moveTo(0, 0) yields ESC
    // [1;1H.
    c.moveTo = [](int r, int col) { return format("\x1b[%d;%dH", r + 1, col + 1); };
    if (k.movesBy) {
        c.row = [](int r) { return format("\x1b[%dd", r + 1); };
        c.column = [](int col) { return format("\x1b[%dG", col + 1); };
        c.right = [](int n) { return format("\x1b[%dC", n); };
        c.leftBy = [](int n) { return format("\x1b[%dD", n); };
        c.upBy = [](int n) { return format("\x1b[%dA", n); };
        c.downBy = [](int n) { return format("\x1b[%dB", n); };
    }
    if (k.scrolls) {
        c.scrollForward = "\n";
        c.scrollBack = "\x1bM";
        c.scrollRegion = [](int top, int bottom) { return format("\x1b[%d;%dr", top + 1, bottom + 1); };
        c.scrollForwardBy = [](int n) { return format("\x1b[%dS", n); };
        c.scrollBackBy = [](int n) { return format("\x1b[%dT", n); };
    }
    // Colours 0-7 map to 30-37 and 8-15 to 90-97: colour 9 gives 82 + 9 = 91, which sgr decodes
    // back as 91 - 82 = 9. Backgrounds map the same way onto 40-47 and 100-107.
    c.foreground = [](int colour) { return format("\x1b[%dm", colour < 8 ? 30 + colour : 82 + colour); };
    c.background = [](int colour) { return format("\x1b[%dm", colour < 8 ? 40 + colour : 92 + colour); };
    if (k.repeats) c.repeat = [](int n) { return format("\x1b[%db", n); };
    return c;
}

// An emulated terminal that understands the strings above, the way xterm
// does, and fails the test on anything else.
class FakeTerminal {
  public:
    // Starts blank, with the cursor at the origin and the scroll region spanning every row.
    FakeTerminal(int rows, int cols, const Kind& kind) : kind_(kind) { resize(rows, cols); }

    // Also stands for the window being resized: every cell reverts to the default Look, and the
    // cursor, region and pending wrap reset. The style, character set and cursor visibility are
    // kept.
    void resize(int rows, int cols) {
        rows_ = rows;
        cols_ = cols;
        cells_.assign(static_cast<std::size_t>(rows * cols), Look{});
        row_ = col_ = 0;
        top_ = 0;
        bottom_ = rows - 1;
        wrapPending_ = false;
    }
    // Scribbles over everything, as another program might.
    void garble(std::mt19937& random) {
        // Leaves state the presenter must undo after invalidate: every cell a '#' in a random
        // foreground, a non-default style, the line-graphics set selected, and the cursor at a
        // random row and column 7. On scrolling kinds it also leaves a region from row 2 to
        // rows-3.
        for (Look& look : cells_) look = Look::of(U'#', make(static_cast<int>(random() % 8), 3, false, false, false));
        style_ = make(2, 5, true, false, true);
        graphics_ = true;
        row_ = static_cast<int>(random() % static_cast<unsigned>(rows_));
        col_ = 7;
        if (kind_.scrolls) {
            top_ = 2;
            bottom_ = rows_ - 3;
        }
    }

    // Interprets bytes in order: ESC starts a sequence that escape consumes, returning the index
    // after it. CR, LF and BS are handled here, and printable bytes, decoded from UTF-8 when the
    // kind has it, go to put.
    void feed(const std::string& bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b) {
                i = escape(bytes, i + 1);
            } else if (b == '\r') {
                col_ = 0;
                wrapPending_ = false;
                ++i;
            } else if (b == '\n') {
                lineFeed();
                if (kind_.newlineReturns) col_ = 0;
                ++i;
            } else if (b == '\b') {
                if (col_ > 0) --col_;
                wrapPending_ = false;
                ++i;
            } else if (b < 0x20) {
                // Any other control byte is outside what the presenter was given, so it counts as
                // a failure but is skipped to keep parsing.
                ADD_FAILURE() << "unexpected control byte " << static_cast<int>(b);
                ++i;
            } else {
                char32_t ch = b;
                int extra = 0;
                if (kind_.utf8 && b >= 0xC0) {
                    extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
                    // The lead byte keeps 6 - extra payload bits: for a three-byte sequence extra
                    // is 2 and the mask is 0x3F >> 2 = 0x0F. Each continuation byte then adds its
                    // low six bits.
                    ch = b & (0x3F >> extra);
                    for (int k = 1; k <= extra; ++k) ch = ch << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
                } else if (b >= 0x80) {
                    ADD_FAILURE() << "a byte above 127 on a terminal without UTF-8";
                }
                put(ch);
                i += 1 + static_cast<std::size_t>(extra);
            }
        }
    }

    // Cells are stored row-major, one Look per cell, at index r * cols_ + c.
    Look at(int r, int c) const { return cells_[static_cast<std::size_t>(r * cols_ + c)]; }
    int row() const { return row_; }
    int col() const { return col_; }
    bool cursorShown() const { return cursorShown_; }
    // Counts scroll calls, not lines, so a single multi-line S or T adds one.
    int scrolls() const { return scrolls_; }
    // Counts glyphs placed by put, minus those produced by a repeat sequence, so tests can bound
    // how much text an update redrew.
    int written() const { return written_; }
    // True only when the region spans the full height, the style is the default and the normal
    // character set is selected: what finish must restore even after garble.
    bool plain() const { return top_ == 0 && bottom_ == rows_ - 1 && style_ == Look{}.style && !graphics_; }

  private:
    Look erased() const {
        // Cells erased by K, J or scrolling take the current background only on a
        // back-colour-erase kind; otherwise they get the default background.
        return Look::of(U' ', make(-1, kind_.backColourErase ? background(style_) : -1, false, false, false));
    }
    // With eatNewlineGlitch, a glyph in the last column leaves the cursor there with a wrap
    // pending, and only the next glyph moves to the next line. Without it, the wrap and any scroll
    // happen at once, so on such kinds the bottom-right cell cannot be written without scrolling.
    void put(char32_t ch) {
        if (wrapPending_) {
            col_ = 0;
            lineFeed();
            wrapPending_ = false;
        }
        last_ = ch;
        std::uint32_t style = style_;
        // While the graphics set is selected, only bytes 0x5f to 0x7e are marked as line graphics.
        // The tests build their line-graphics cells from 'q', which falls in this range.
        if (graphics_ && ch >= 0x5f && ch < 0x7f) style |= kLineGraphics;
        cells_[static_cast<std::size_t>(row_ * cols_ + col_)] = Look::of(ch, style);
        ++written_;
        if (col_ < cols_ - 1) {
            ++col_;
        } else if (kind_.eatNewlineGlitch) {
            wrapPending_ = true;
        } else {
            col_ = 0;
            lineFeed();
        }
    }
    // At the region's bottom the region scrolls; below the region the cursor moves down until the
    // last screen row, where a line feed does nothing.
    void lineFeed() {
        wrapPending_ = false;
        if (row_ == bottom_) {
            scroll(1);
        } else if (row_ < rows_ - 1) {
            ++row_;
        }
    }
    void scroll(int n) {  // up when positive
        ++scrolls_;
        for (int k = 0; k < std::abs(n); ++k) {
            if (n > 0) {
                for (int r = top_; r < bottom_; ++r) copyRow(r + 1, r);
                fillRow(bottom_, 0);
            } else {
                for (int r = bottom_; r > top_; --r) copyRow(r - 1, r);
                fillRow(top_, 0);
            }
        }
    }
    void copyRow(int from, int to) {
        std::copy_n(cells_.begin() + from * cols_, cols_, cells_.begin() + to * cols_);
    }
    void fillRow(int r, int fromCol) {
        std::fill(cells_.begin() + r * cols_ + fromCol, cells_.begin() + (r + 1) * cols_, erased());
    }
    // Parses one sequence starting just after ESC and returns the index after its final byte. Only
    // M and the character-set choice ( are not of the ESC [ form, and every sequence except (
    // clears a pending wrap.
    std::size_t escape(const std::string& b, std::size_t i) {
        if (b[i] == 'M') {
            wrapPending_ = false;
            // A reverse index at the region's top scrolls the region down; elsewhere it moves up a
            // row, stopping at row 0.
            if (row_ == top_) {
                scroll(-1);
            } else if (row_ > 0) {
                --row_;
            }
            return i + 1;
        }
        if (b[i] == '(') {
            // ESC ( 0 selects line graphics; any other designator returns to the normal set.
            graphics_ = b[i + 1] == '0';
            return i + 2;
        }
        EXPECT_EQ(b[i], '[');
        ++i;
        const bool privateMode = b[i] == '?';
        if (privateMode) ++i;
        std::vector<int> params;
        // value -1 marks an empty parameter, and arg falls back to its default for it just as for
        // an explicit 0. ESC [H gives params {-1} and homes to row 0, column 0, while ESC [5;10H
        // gives {5, 10} and moves to row 4, column 9.
        int value = -1;
        while (std::isdigit(static_cast<unsigned char>(b[i])) || b[i] == ';') {
            if (b[i] == ';') {
                params.push_back(value < 0 ? 0 : value);
                value = -1;
            } else {
                value = (value < 0 ? 0 : value * 10) + (b[i] - '0');
            }
            ++i;
        }
        params.push_back(value);
        const char final = b[i];
        const auto arg = [&](std::size_t k, int fallback) {
            return k < params.size() && params[k] > 0 ? params[k] : fallback;
        };
        const int n = arg(0, 1);
        wrapPending_ = false;
        // The only private mode accepted is 25, shown by h and hidden by l.
        if (privateMode) {
            EXPECT_EQ(params[0], 25);
            cursorShown_ = final == 'h';
            return i + 1;
        }
        // Relative moves stop at the region's margins from inside it.
        const int upLimit = row_ >= top_ ? top_ : 0;
        // Outside the region, relative moves stop only at the screen's edges.
        const int downLimit = row_ <= bottom_ ? bottom_ : rows_ - 1;
        switch (final) {
            case 'H': row_ = arg(0, 1) - 1; col_ = arg(1, 1) - 1; break;
            case 'd': row_ = n - 1; break;
            case 'G': col_ = n - 1; break;
            case 'C': col_ = std::min(cols_ - 1, col_ + n); break;
            case 'D': col_ = std::max(0, col_ - n); break;
            case 'A': row_ = std::max(upLimit, row_ - n); break;
            case 'B': row_ = std::min(downLimit, row_ + n); break;
            // Setting the region also homes the cursor, so the presenter has to move again before
            // drawing.
            case 'r': top_ = arg(0, 1) - 1; bottom_ = arg(1, rows_) - 1; row_ = col_ = 0; break;
            case 'S': scroll(n); break;
            case 'T': scroll(-n); break;
            case 'K': fillRow(row_, col_); break;
            case 'J':
                EXPECT_EQ(params[0], 2);
                for (int r = 0; r < rows_; ++r) fillRow(r, 0);
                break;
            case 'b':
                // Like tmux, repeat only ASCII: others may not repeat the rest.
                EXPECT_LT(last_, 0x80u) << "a repeat of a glyph beyond ASCII";
                // Repeated glyphs are drawn like sent ones, then taken back out of written_ so a
                // repeat does not count towards written().
                for (int k = 0; k < n; ++k) put(last_);
                written_ -= n;
                break;
            case 'm': sgr(params); break;
            default: ADD_FAILURE() << "unexpected sequence ending in " << final;
        }
        return i + 1;
    }
    // Applies each parameter in turn; empty or 0 resets. Colour parameters rebuild the style with
    // make, carrying over the other colour and the bold, blink and reverse bits, so 1;31 gives
    // bold red.
    void sgr(const std::vector<int>& params) {
        for (int p : params) {
            const int fg = foreground(style_);
            const int bg = background(style_);
            if (p <= 0) {
                style_ = Look{}.style;
            } else if (p == 1) {
                style_ |= kBold;
            } else if (p == 5) {
                style_ |= kBlink;
            } else if (p == 7) {
                style_ |= kReverse;
            } else if (p >= 30 && p <= 37) {
                style_ = make(p - 30, bg, style_ & kBold, style_ & kBlink, style_ & kReverse);
            } else if (p >= 90 && p <= 97) {
                style_ = make(p - 82, bg, style_ & kBold, style_ & kBlink, style_ & kReverse);
            } else if (p >= 40 && p <= 47) {
                style_ = make(fg, p - 40, style_ & kBold, style_ & kBlink, style_ & kReverse);
            } else if (p >= 100 && p <= 107) {
                style_ = make(fg, p - 92, style_ & kBold, style_ & kBlink, style_ & kReverse);
            } else {
                ADD_FAILURE() << "unexpected rendition " << p;
            }
        }
    }

    Kind kind_;
    int rows_ = 0;
    int cols_ = 0;
    std::vector<Look> cells_;
    int row_ = 0;
    int col_ = 0;
    int top_ = 0;
    int bottom_ = 0;
    // Set only with eatNewlineGlitch after a glyph in the last column. It is cleared by CR, LF,
    // BS, M and every ESC [ sequence.
    bool wrapPending_ = false;
    std::uint32_t style_ = Look{}.style;
    bool graphics_ = false;
    bool cursorShown_ = true;
    // The most recent glyph put, which is the one the 'b' sequence repeats.
    char32_t last_ = U' ';
    int scrolls_ = 0;
    int written_ = 0;
};

// The screen a program wants, with the edits a reader makes to it.
struct Screen {
    int rows;
    int cols;
    std::vector<Look> looks;
    int cursorRow = 0;
    int cursorCol = 0;
    bool cursorVisible = false;

    // Cells start as the default Look, the same value a new or resized FakeTerminal holds, so a
    // fresh Screen matches a fresh terminal.
    Screen(int r, int c) : rows(r), cols(c), looks(static_cast<std::size_t>(r * c)) {}
    Look& at(int r, int c) { return looks[static_cast<std::size_t>(r * cols + c)]; }
    // Text past the last column is dropped rather than wrapped.
    void write(int r, int c, const std::u32string& text, std::uint32_t style) {
        for (char32_t ch : text) {
            if (c < cols) at(r, c++) = Look::of(ch, style);
        }
    }
    void fill(int top, int bottom, std::uint32_t style) {
        for (int r = top; r <= bottom; ++r) write(r, 0, std::u32string(static_cast<std::size_t>(cols), U' '), style);
    }
    void scroll(int top, int bottom, int lines, std::uint32_t fill) {  // up when positive
        for (int k = 0; k < std::abs(lines); ++k) {
            if (lines > 0) {
                for (int r = top; r < bottom; ++r) std::copy_n(&at(r + 1, 0), cols, &at(r, 0));
                write(bottom, 0, std::u32string(static_cast<std::size_t>(cols), U' '), fill);
            } else {
                for (int r = bottom; r > top; --r) std::copy_n(&at(r - 1, 0), cols, &at(r, 0));
                write(top, 0, std::u32string(static_cast<std::size_t>(cols), U' '), fill);
            }
        }
    }
};

// Stops at the first wrong cell, so one fault gives one message. The cursor position is compared
// only when the cursor should be visible, since a hidden cursor may be left anywhere.
void expectShows(const FakeTerminal& terminal, const Screen& screen, const std::string& context,
                 bool bottomRightDrawable = true) {
    for (int r = 0; r < screen.rows; ++r) {
        for (int c = 0; c < screen.cols; ++c) {
            // Without the wait after the last column, that cell cannot be
            // written without scrolling the screen.
            if (!bottomRightDrawable && r == screen.rows - 1 && c == screen.cols - 1) continue;
            const Look want = screen.looks[static_cast<std::size_t>(r * screen.cols + c)];
            if (!(terminal.at(r, c) == want)) {
                ADD_FAILURE() << context << ": cell " << r << "," << c << " shows U+" << std::hex
                              << static_cast<unsigned>(terminal.at(r, c).ch) << " style "
                              << terminal.at(r, c).style << ", wanted U+" << static_cast<unsigned>(want.ch)
                              << " style " << want.style;
                return;
            }
        }
    }
    if (screen.cursorVisible) {
        EXPECT_TRUE(terminal.cursorShown()) << context;
        EXPECT_EQ(terminal.row(), screen.cursorRow) << context;
        EXPECT_EQ(terminal.col(), screen.cursorCol) << context;
    } else {
        EXPECT_FALSE(terminal.cursorShown()) << context;
    }
}

// Control bytes made readable for a failure message.
std::string visible(const std::string& bytes) {
    std::string out;
    for (char ch : bytes) {
        if (ch == 0x1b) {
            out += "\\e";
        } else if (static_cast<unsigned char>(ch) < 32) {
            out += '^';
            out += static_cast<char>(ch + 64);
        } else {
            out += ch;
        }
    }
    return out;
}

// Returns the bytes so a test can check that an update was empty, or print it on failure.
std::string present(TerminalPresenter& presenter, FakeTerminal& terminal, const Screen& screen) {
    const std::string bytes = presenter.update(screen.rows, screen.cols, screen.looks, screen.cursorRow,
                                               screen.cursorCol, screen.cursorVisible);
    terminal.feed(bytes);
    return bytes;
}

// Each entry after the first differs from Kind's defaults only in the flags its name describes,
// given by position.
const Kind kKinds[] = {
    {"xterm"},
    {"no back colour erase", false},
    {"no scrolling", true, false},
    {"no relative moves or repeat", true, true, false, false},
    {"wraps at once after the last column", true, true, true, true, false},
    {"line feed returns", true, true, true, true, true, true},
    {"line graphics, no UTF-8", true, true, true, true, true, false, false},
};

// Random edits of the kinds a reader makes (text in many styles, scrolled
// bands, blanked blocks, line graphics, the cursor), each presented and
// checked cell by cell on the emulated terminal.
TEST(TerminalPresenterTest, TerminalAlwaysShowsTheWantedScreen) {
    // Each kind and size restarts the generator from the same seed, so a failure repeats on every
    // run.
    for (const Kind& kind : kKinds) {
        for (const auto& [rows, cols] : {std::pair{25, 80}, std::pair{30, 100}, std::pair{10, 40}}) {
            std::mt19937 random(12345);
            const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
            const auto style = [&] {
                // pick(17) - 1 gives colours -1 to 15; bold, blink and reverse come up about one
                // time in 4, 8 and 6.
                return make(pick(17) - 1, pick(17) - 1, pick(4) == 0, pick(8) == 0, pick(6) == 0);
            };
            TerminalPresenter presenter(controlsFor(kind));
            FakeTerminal terminal(rows, cols, kind);
            // The fake terminal starts blank, so the presenter is told it need not clear first.
            presenter.assumeCleared(rows, cols);
            Screen screen(rows, cols);
            const std::u32string glyphs =
                kind.utf8 ? std::u32string(U"abc  ══║░▓xyz.,;") : std::u32string(U"abc  xyz.,;QQQ");
            for (int step = 0; step < 300; ++step) {
                const int edits = 1 + pick(3);
                for (int e = 0; e < edits; ++e) {
                    switch (pick(7)) {
                        case 0:
                        case 1: {
                            std::u32string text;
                            for (int n = pick(cols); n > 0; --n) text += glyphs[static_cast<std::size_t>(pick(static_cast<int>(glyphs.size())))];
                            screen.write(pick(rows), pick(cols), text, style());
                            break;
                        }
                        case 2: {
                            const int top = pick(rows);
                            // bottom stays within top..rows-1, and the scroll amount can reach the
                            // band's full height, which blanks it.
                            const int bottom = top + pick(rows - top);
                            screen.scroll(top, bottom, pick(2) ? 1 + pick(bottom - top + 1) : -1 - pick(bottom - top + 1),
                                          style());
                            break;
                        }
                        case 3: {
                            const int top = pick(rows);
                            screen.fill(top, top + pick(rows - top), style());
                            break;
                        }
                        case 4: {
                            // Line-graphics cells are used only on the kind without UTF-8, where
                            // 'q' with kLineGraphics matches what the fake terminal records in
                            // graphics mode.
                            if (!kind.utf8) {
                                const std::uint32_t lines = style() | kLineGraphics;
                                const int r = pick(rows);
                                for (int c = pick(cols); c < cols; c += 1 + pick(3)) screen.at(r, c) = Look::of(U'q', lines);
                            }
                            break;
                        }
                        case 5:
                            screen.cursorVisible = pick(2) == 0;
                            screen.cursorRow = pick(rows);
                            screen.cursorCol = pick(cols);
                            break;
                        default:
                            break;  // nothing changes: nothing must break
                    }
                }
                // About one step in 40 the terminal is garbled. invalidate must then make the next
                // update redraw every cell and reset the region, style and character set.
                if (pick(40) == 0) {
                    // Someone else drew on the terminal; the presenter is told.
                    terminal.garble(random);
                    presenter.invalidate();
                }
                const std::string sent = present(presenter, terminal, screen);
                expectShows(terminal, screen, std::string(kind.name) + ", step " + std::to_string(step),
                            kind.eatNewlineGlitch);
                if (HasFailure()) {
                    ADD_FAILURE() << "the update was: " << visible(sent);
                    return;
                }
            }
            // finish(0, 0) must restore the plain state and leave the cursor shown at the origin.
            terminal.feed(presenter.finish(0, 0));
            EXPECT_TRUE(terminal.plain()) << kind.name << " " << rows << "x" << cols;
            EXPECT_TRUE(terminal.cursorShown()) << kind.name;
            EXPECT_EQ(terminal.row(), 0);
            EXPECT_EQ(terminal.col(), 0);
        }
    }
}

// The reading view: a header row, a window of text rows and a legend row.
Screen readingView(int firstLine) {
    Screen screen(25, 80);
    const std::uint32_t bar = make(15, 4, false, false, false);
    const std::uint32_t text = make(0, 6, false, false, false);
    screen.fill(0, 0, bar);
    screen.write(0, 4, U"THE AMBER FOLIO", bar);
    // Only the last digit of firstLine is shown, so the header changes by one cell between
    // neighbouring positions.
    screen.write(0, 60, std::u32string(U"line ") + static_cast<char32_t>(U'0' + firstLine % 10), bar);
    screen.fill(1, 23, text);
    static const std::u32string kWords[] = {U"amber ", U"binder ", U"the ", U"folio ", U"leaf ", U"of ", U"Ida ",
                                            U"sewing ", U"press ", U"and ", U"Wren ", U"dust "};
    for (int r = 1; r <= 23; ++r) {
        const int line = firstLine + r;
        if (line % 5 == 0) continue;  // a blank line now and then
        std::u32string words;
        for (int w = 0; w < 3 + line % 7; ++w) words += kWords[(line * 7 + w * 5) % 12];
        screen.write(r, 0, words, text);
    }
    screen.fill(24, 24, bar);
    screen.write(24, 8, U"F1=HELP  F2=TOOLS", bar);
    return screen;
}

// Moving the window by one line either way, or by its height, must produce the right screen using
// at least one more terminal scroll and within a bound on glyphs written.
TEST(TerminalPresenterTest, WindowScrollsGoOutAsTerminalScrolls) {
    struct Case {
        int from;
        int to;
        int maxCellsWritten;  // the new rows' text and the header's digit
    };
    // One line forward, one back, a window forward.
    for (const Case& c : {Case{100, 101, 60}, Case{100, 99, 60}, Case{100, 123, 23 * 60}}) {
        TerminalPresenter presenter(controlsFor(kKinds[0]));
        FakeTerminal terminal(25, 80, kKinds[0]);
        presenter.assumeCleared(25, 80);
        present(presenter, terminal, readingView(c.from));
        const int scrolls = terminal.scrolls();
        const int written = terminal.written();
        const Screen next = readingView(c.to);
        present(presenter, terminal, next);
        expectShows(terminal, next, "from " + std::to_string(c.from) + " to " + std::to_string(c.to));
        EXPECT_GT(terminal.scrolls(), scrolls) << c.to;
        EXPECT_LE(terminal.written() - written, c.maxCellsWritten) << c.to;
    }
}

// After one full update, presenting the same screen again must send nothing. Growing to 30 by 90
// then needs a repaint that reaches column 85, beyond the old width.
TEST(TerminalPresenterTest, UnchangedScreenSendsNothingAndASizeChangeRepaints) {
    TerminalPresenter presenter(controlsFor(kKinds[0]));
    FakeTerminal terminal(25, 80, kKinds[0]);
    presenter.assumeCleared(25, 80);
    const Screen screen = readingView(7);
    present(presenter, terminal, screen);
    EXPECT_EQ(present(presenter, terminal, screen), "");
    Screen larger(30, 90);
    larger.write(3, 85, U"edge", make(1, 2, false, false, false));
    // The fake terminal is blanked and homed here, so the presenter's next update must redraw
    // everything on it.
    terminal.resize(30, 90);
    present(presenter, terminal, larger);
    expectShows(terminal, larger, "after growing");
}

}  // namespace
}  // namespace rtaf
