// Brings a terminal from what it shows to what it should show, in as few
// bytes as its control strings allow.
//
// The presenter keeps a copy of what the terminal shows, cell by cell (a
// glyph and the style it is drawn in), together with the cursor, the current
// style, the scroll region and the cursor's visibility, each possibly unknown.
// An update compares the wanted screen with that copy and sends only the
// difference: the shortest cursor moves, style changes only where the style
// changes (and only the parts a blank can show), runs of one glyph as a
// repeat, the end of a row as one erase. When rows of the wanted screen are
// rows of the shown one moved up or down, they go out as one terminal scroll
// of a region and only the new rows are drawn; when a block of rows is
// replaced it is scrolled out blank first. The likely ways are each tried on
// a copy and the shortest output wins; plain drawing is among them unless
// moved rows explain nearly all of the change.
//
// The control strings come from the caller (terminfo, in the terminal
// machine). The choice of a scroll is the planner's (scroll_planning.h), the
// shortest cursor move the cursor moves' (cursor_moves.h); what the terminal
// shows is kept as in terminal_look.h. Pure logic, no I/O and no terminal
// library, so it is tested on its own with a small emulated terminal.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cursor_moves.h"
#include "platform/scroll_planning.h"
#include "platform/terminal_look.h"
#include "platform/utf8.h"

namespace rtaf {

class TerminalPresenter {
  public:
    using Controls = TerminalControls;

    explicit TerminalPresenter(Controls controls)
        : c_(std::move(controls)),
          cursor_(c_),
          planner_(c_),
          scrollForwardBy_(c_.scrollForwardBy),
          scrollBackBy_(c_.scrollBackBy),
          foreground_(c_.foreground),
          background_(c_.background),
          repeat_(c_.repeat) {
        // Terminals whose reset of renditions also selects the normal
        // character set save a switch after every reset.
        sgr0EndsLineGraphics_ =
            !c_.exitLineGraphics.empty() && c_.sgr0.find(c_.exitLineGraphics) != std::string::npos;
        shortestRepeat_ = repeat_ ? static_cast<int>(repeat_(1).size()) : 0;
    }

    // Forgets everything about the terminal: the next update starts afresh.
    void invalidate() { s_ = State{}; }

    // Takes the terminal as freshly cleared: blank in default colours, the
    // cursor home, no renditions, no scroll region.
    void assumeCleared(int rows, int cols) {
        s_ = State{};
        s_.rows = rows;
        s_.cols = cols;
        s_.shown.assign(static_cast<std::size_t>(rows * cols), Look{});
        s_.rowHash.assign(static_cast<std::size_t>(rows), 0);
        s_.hashKnown.assign(static_cast<std::size_t>(rows), 0);
        s_.row = s_.col = 0;
        s_.style = cellstyle::make(-1, -1, false, false, false);
        s_.lineGraphics = 0;
        s_.top = 0;
        s_.bottom = rows - 1;
    }

    // The bytes that bring the terminal to `wanted` (rows x cols looks, row
    // by row) with the cursor at (cursorRow, cursorCol), 0-based, shown or not.
    std::string update(int rows, int cols, const std::vector<Look>& wanted, int cursorRow, int cursorCol,
                       bool cursorVisible) {
        if (rows <= 0 || cols <= 0 || wanted.size() != static_cast<std::size_t>(rows * cols)) return {};
        if (rows != s_.rows || cols != s_.cols) {
            const int cursorShown = s_.cursorShown;
            s_ = State{};
            s_.rows = rows;
            s_.cols = cols;
            s_.shown.assign(static_cast<std::size_t>(rows * cols), kUnknown);
            s_.cursorShown = cursorShown;
        }
        s_.rowHash.resize(static_cast<std::size_t>(rows));
        s_.hashKnown.resize(static_cast<std::size_t>(rows), 0);
        Work w{wanted, rows, cols, {}, {}, {}};
        w.rowSame.resize(static_cast<std::size_t>(rows));
        int differing = 0;
        for (int r = 0; r < rows; ++r) {
            const bool same = std::memcmp(w.row(r), shownRow(s_, r), sizeof(Look) * static_cast<std::size_t>(cols)) == 0;
            w.rowSame[static_cast<std::size_t>(r)] = same;
            if (!same) ++differing;
        }

        // The ways worth trying, likely winners first.
        std::vector<Plan> tries;
        if (differing >= 3) {
            // Hashes of shown rows are kept until a row changes; a wanted row
            // that is shown as it is has the same hash.
            w.wantedHash.resize(static_cast<std::size_t>(rows));
            w.shownHash.resize(static_cast<std::size_t>(rows));
            for (int r = 0; r < rows; ++r) {
                const auto i = static_cast<std::size_t>(r);
                if (!s_.hashKnown[i]) {
                    s_.rowHash[i] = hashRow(shownRow(s_, r), cols);
                    s_.hashKnown[i] = 1;
                }
                w.shownHash[i] = s_.rowHash[i];
                w.wantedHash[i] = w.rowSame[i] ? s_.rowHash[i] : hashRow(w.row(r), cols);
            }
            bool drawToo = true;
            std::vector<Plan> plans = planner_.candidates(s_, w, differing, drawToo);
            for (const Plan& p : plans) {
                if (p.kind != Plan::Kind::Clear) tries.push_back(p);
            }
            if (drawToo || tries.empty()) tries.push_back(Plan{});
            for (const Plan& p : plans) {
                if (p.kind == Plan::Kind::Clear) tries.push_back(p);
            }
        } else {
            tries.push_back(Plan{});
        }

        std::string best;
        if (tries.size() == 1) {
            plan(s_, w, tries[0], cursorRow, cursorCol, cursorVisible, s_, best, std::string::npos);
            return best;
        }
        // Each way is tried on a copy; one that grows past the shortest so
        // far is given up at once.
        bool found = false;
        for (const Plan& p : tries) {
            const std::size_t budget = found ? best.size() : std::string::npos;
            std::string bytes;
            if (plan(s_, w, p, cursorRow, cursorCol, cursorVisible, trial_, bytes, budget) &&
                (!found || bytes.size() < best.size())) {
                best = std::move(bytes);
                std::swap(bestState_, trial_);
                found = true;
            }
        }
        std::swap(s_, bestState_);
        return best;
    }

    // The bytes that leave the terminal plain: no scroll region, no
    // renditions, the normal character set, a visible cursor at (row, col).
    std::string finish(int row, int col) {
        std::string out;
        if (s_.rows > 0 && (s_.top != 0 || s_.bottom != s_.rows - 1) && c_.scrollRegion) {
            out += c_.scrollRegion(0, s_.rows - 1);
        }
        if (s_.lineGraphics != 0) out += c_.exitLineGraphics;
        if (s_.style != cellstyle::make(-1, -1, false, false, false)) out += c_.sgr0;
        if (s_.cursorShown != 1) out += c_.showCursor;
        out += moveTo(row, col);
        invalidate();
        return out;
    }

  private:
    using State = ShownTerminal;
    using Work = ScreenChange;
    using Plan = ScrollPlan;
    using Move = CursorMoves::Move;
    static constexpr Look kUnknown = kUnknownLook;

    bool erasesTo(std::uint32_t style, Look& look) const { return rtaf::erasesTo(c_, style, look); }
    Move moveString(const State& s, int row, int col) const { return cursor_.moveString(s, row, col); }
    void moveCursor(State& s, std::string& out, int row, int col) const { cursor_.moveCursor(s, out, row, col); }
    const std::string& moveTo(int row, int col) const { return cursor_.moveTo(row, col); }

    // --- one plan ----------------------------------------------------------------

    // Builds the bytes of one way into `out`; false when they grow past `budget`.
    bool plan(const State& from, const Work& w, const Plan& p, int cursorRow, int cursorCol, bool cursorVisible,
              State& s, std::string& out, std::size_t budget) const {
        s = from;
        out.reserve(std::min<std::size_t>(budget, 8192));
        if (!c_.scrollRegion) {
            s.top = 0;  // a terminal without regions scrolls the whole screen
            s.bottom = w.rows - 1;
        } else if (s.top < 0 && c_.autoMargin && !c_.eatNewlineGlitch) {
            // Writing a last column moves to the next row at once, scrolling
            // from the region's last row: that row must be known.
            out += c_.scrollRegion(0, w.rows - 1);
            s.top = 0;
            s.bottom = w.rows - 1;
            s.row = s.col = -1;
        }
        if (!cursorVisible && s.cursorShown != 0 && !c_.hideCursor.empty()) {
            out += c_.hideCursor;
            s.cursorShown = 0;
        }
        if (p.kind == Plan::Kind::Clear) {
            setBlankStyle(s, out, p.fill);
            out += c_.clear;
            Look filled;
            if (!erasesTo(s.style, filled)) filled = kUnknown;
            std::fill(s.shown.begin(), s.shown.end(), filled);
            std::fill(s.hashKnown.begin(), s.hashKnown.end(), 0);
            s.row = s.col = 0;
        } else if (p.kind == Plan::Kind::Scroll) {
            scroll(s, out, p);
        }
        for (int r = 0; r < w.rows; ++r) {
            // Rows known to be right already: those shown as wanted before,
            // outside a scroll, and those a scroll moved into place (the
            // scroll was chosen for them).
            const bool inRegion = p.kind == Plan::Kind::Scroll && r >= p.top && r <= p.bottom;
            const bool moved = inRegion && p.lines != 0 &&
                               (p.lines > 0 ? r <= p.bottom - p.lines : r >= p.top - p.lines) &&
                               p.verified;
            const bool same = p.kind != Plan::Kind::Clear && !inRegion && w.rowSame[static_cast<std::size_t>(r)];
            if (same || moved) continue;
            if (std::memcmp(w.row(r), shownRow(s, r), sizeof(Look) * static_cast<std::size_t>(w.cols)) != 0 &&
                drawRow(s, w, out, r) && !w.wantedHash.empty()) {
                // The row is the wanted one now, and so is its hash.
                s.rowHash[static_cast<std::size_t>(r)] = w.wantedHash[static_cast<std::size_t>(r)];
                s.hashKnown[static_cast<std::size_t>(r)] = 1;
            }
            if (out.size() > budget) return false;
        }
        if (cursorVisible) {
            const int row = std::clamp(cursorRow, 0, w.rows - 1);
            const int col = std::clamp(cursorCol, 0, w.cols - 1);
            moveCursor(s, out, row, col);
            if (s.cursorShown != 1) {
                out += c_.showCursor;
                s.cursorShown = 1;
            }
        }
        return out.size() <= budget;
    }

    void scroll(State& s, std::string& out, const Plan& p) const {
        const int n = std::abs(p.lines);
        if (s.top != p.top || s.bottom != p.bottom) {
            out += c_.scrollRegion(p.top, p.bottom);
            s.top = p.top;
            s.bottom = p.bottom;
            s.row = s.col = -1;  // where the cursor goes is the terminal's business
        }
        setBlankStyle(s, out, p.fill);
        const bool up = p.lines > 0;
        const std::string& one = up ? c_.scrollForward : c_.scrollBack;
        const FilledControl& many = up ? scrollForwardBy_ : scrollBackBy_;
        const std::string byCount = many ? many(n) : std::string();
        // One line at a time works only from the region's edge row.
        const int edge = up ? p.bottom : p.top;
        const int col = s.row == edge && s.col >= 0 ? s.col : 0;
        std::string steps;
        if (!one.empty()) {
            const Move move = moveString(s, edge, col);
            steps = move.first;
            for (int i = 0; i < move.times; ++i) steps += move.then;
            for (int i = 0; i < n; ++i) steps += one;
        }
        if (!steps.empty() && (byCount.empty() || steps.size() <= byCount.size())) {
            out += steps;
            s.row = edge;
            s.col = up && c_.newlineReturns && one == "\n" ? 0 : col;
        } else {
            out += byCount;
        }
        Look filled;
        if (!erasesTo(s.style, filled)) filled = kUnknown;
        const int height = p.bottom - p.top + 1;
        for (int i = 0; i < height; ++i) {
            const int r = up ? p.top + i : p.bottom - i;
            const int src = up ? r + n : r - n;
            Look* dst = shownRow(s, r);
            const auto ri = static_cast<std::size_t>(r);
            if (i < height - n) {
                std::copy(shownRow(s, src), shownRow(s, src) + s.cols, dst);
                s.rowHash[ri] = s.rowHash[static_cast<std::size_t>(src)];
                s.hashKnown[ri] = s.hashKnown[static_cast<std::size_t>(src)];
            } else {
                std::fill(dst, dst + s.cols, filled);
                s.hashKnown[ri] = 0;
            }
        }
    }

    // --- drawing a row -----------------------------------------------------------

    // Returns true when the row shows the wanted one in full afterwards.
    bool drawRow(State& s, const Work& w, std::string& out, int r) const {
        const Look* want = w.row(r);
        Look* shown = shownRow(s, r);
        const int cols = w.cols;
        // A terminal that wraps at once after the last column would scroll
        // when that column is written on the region's or the screen's last row.
        int limit = cols;
        if (c_.autoMargin && !c_.eatNewlineGlitch && r == s.bottom && r != w.rows - 1 &&
            !(want[cols - 1] == shown[cols - 1])) {
            // The region ends here: widen it, so only the screen's last row
            // keeps that trouble.
            out += c_.scrollRegion(0, w.rows - 1);
            s.top = 0;
            s.bottom = w.rows - 1;
            s.row = s.col = -1;
        }
        if (c_.autoMargin && !c_.eatNewlineGlitch && (r == s.bottom || r == w.rows - 1)) {
            limit = cols - 1;  // that cell is left as it is
        }
        int last = limit - 1;
        while (last >= 0 && want[last] == shown[last]) --last;
        if (last < 0) return limit == cols;
        s.hashKnown[static_cast<std::size_t>(r)] = 0;

        // A blank tail can go out as one erase.
        const Look tailLook = want[cols - 1];
        int tail = cols;
        if (!c_.eraseLine.empty() && tailLook.blank() && (tailLook.style & cellstyle::kReverse) == 0 &&
            (c_.backColourErase || cellstyle::background(tailLook.style) == -1)) {
            tail = cols - 1;
            while (tail > 0 && want[tail - 1] == tailLook) --tail;
        }
        int end = last + 1;  // the cells before `end` are written one by one
        int eraseFrom = -1;
        if (tail <= last) {
            const int firstInTail = firstDiff(want, shown, tail, cols);
            Look erased;
            const bool styleFits = erasesTo(s.style, erased) && erased == tailLook;
            const int eraseCost = static_cast<int>(c_.eraseLine.size()) + (styleFits ? 0 : 6);
            if (eraseCost < last - firstInTail + 1) {
                eraseFrom = firstInTail;
                end = firstInTail;
                while (end > 0 && want[end - 1] == shown[end - 1]) --end;
            }
        }

        int c = firstDiff(want, shown, 0, end);
        while (c < end) {
            // Equal cells between the cursor and here are written over when
            // that is shorter than moving across them.
            const bool rewrite = s.row == r && s.col >= 0 && s.col < c && rewriteCheaper(s, want, s.col, c);
            if (!rewrite) moveCursor(s, out, r, c);
            int stop = c + 1;
            for (int k = stop; k < end; ++k) {
                if (!(want[k] == shown[k])) {
                    stop = k + 1;
                } else if (k - stop >= 2) {
                    break;
                }
            }
            writeCells(s, out, want, shown, s.col, stop, cols);
            c = firstDiff(want, shown, stop, end);
        }
        if (eraseFrom >= 0) {
            // Anywhere from the tail's start on will do: the cells up to
            // eraseFrom already look like the tail.
            if (!(s.row == r && s.col >= tail && s.col <= eraseFrom)) moveCursor(s, out, r, eraseFrom);
            setBlankStyle(s, out, tailLook.style);
            setLineGraphics(s, out, 0);
            out += c_.eraseLine;
            std::fill(shown + s.col, shown + cols, tailLook);
        }
        return limit == cols;
    }

    static int firstDiff(const Look* want, const Look* shown, int from, int to) {
        while (from < to && want[from] == shown[from]) ++from;
        return from;
    }

    bool rewriteCheaper(const State& s, const Look* want, int from, int to) const {
        if (s.lineGraphics != 0) return false;
        int bytes = 0;
        for (int k = from; k < to; ++k) {
            if ((want[k].style & cellstyle::kLineGraphics) != 0 || !fitsStyle(s.style, want[k])) return false;
            bytes += glyphBytes(want[k].ch);
            if (bytes > 8) return false;
        }
        return bytes <= static_cast<int>(moveString(s, s.row, to).size());
    }

    // Writes cells [from, to) of a row; the cursor stands at `from`.
    void writeCells(State& s, std::string& out, const Look* want, Look* shown, int from, int to, int cols) const {
        // Looks of glyphs and of blanks known to need no change of style now.
        std::uint32_t glyphsFit = kUnknownStyle;
        std::uint32_t blanksFit = kUnknownStyle;
        int k = from;
        while (k < to) {
            const Look look = want[k];
            const bool blank = look.blank();
            if (look.style != (blank ? blanksFit : glyphsFit)) {
                const int graphics = (look.style & cellstyle::kLineGraphics) != 0 ? 1 : 0;
                if (s.lineGraphics != graphics || !fitsStyle(s.style, look)) {
                    setStyleFor(s, out, look);
                    glyphsFit = blanksFit = kUnknownStyle;
                }
                (blank ? blanksFit : glyphsFit) = look.style;
            }
            int run = 1;
            // Only plain ASCII is repeated: some terminals (tmux) repeat
            // nothing else.
            // (A run too short to be worth repeating is not even measured.)
            if (repeat_ && look.ch < 0x80 && k + shortestRepeat_ + 1 < to &&
                want[k + shortestRepeat_ + 1] == look) {
                while (k + run < to && want[k + run] == look) ++run;
                if (run - 1 > shortestRepeat_ && (look.style & cellstyle::kLineGraphics) == 0 &&
                    repeat_(run - 1).size() < static_cast<std::size_t>(run - 1)) {
                    appendGlyph(out, look.ch);
                    out += repeat_(run - 1);
                    std::fill(shown + k, shown + k + run, look);
                    k += run;
                    continue;
                }
                run = 1;
            }
            appendGlyph(out, look.ch);
            shown[k] = look;
            ++k;
        }
        s.col = to;
        if (to >= cols) {
            // Past the last column the cursor's place depends on the terminal.
            s.col = -1;
            if (!c_.eatNewlineGlitch) s.row = -1;
        }
    }

    // --- styles ------------------------------------------------------------------

    bool fitsStyle(std::uint32_t current, const Look& look) const {
        if (current == kUnknownStyle) return false;
        if (look.blank()) return Look::of(U' ', current & ~cellstyle::kLineGraphics) == look;
        return (current & ~cellstyle::kLineGraphics) == (look.style & ~cellstyle::kLineGraphics);
    }

    void setStyleFor(State& s, std::string& out, const Look& look) const {
        if (look.blank()) {
            setBlankStyle(s, out, look.style);
        } else {
            setStyle(s, out, look.style);
        }
        setLineGraphics(s, out, (look.style & cellstyle::kLineGraphics) != 0 ? 1 : 0);
    }

    void setLineGraphics(State& s, std::string& out, int on) const {
        if (s.lineGraphics == on) return;
        out += on ? c_.enterLineGraphics : c_.exitLineGraphics;
        s.lineGraphics = on;
    }

    // A style in which a blank shows as `blankStyle` does, changing as
    // little as possible.
    void setBlankStyle(State& s, std::string& out, std::uint32_t blankStyle) const {
        const Look want = Look::of(U' ', blankStyle);
        if (fitsStyle(s.style, want)) return;
        if ((blankStyle & cellstyle::kReverse) != 0 || s.style == kUnknownStyle) {
            setStyle(s, out, want.style);
            return;
        }
        std::uint32_t target = s.style;
        if ((s.style & cellstyle::kReverse) != 0) target = cellstyle::make(-1, -1, false, false, false);
        setStyle(s, out, cellstyle::withBackground(target, cellstyle::background(want.style)));
    }

    void setStyle(State& s, std::string& out, std::uint32_t target) const {
        using namespace cellstyle;
        target &= ~kLineGraphics;
        if (s.style == target) return;
        std::uint32_t current = s.style;
        Sgr sgr(out);
        const bool dropsRendition = current != kUnknownStyle && (current & ~target & kRenditions) != 0;
        const bool dropsColour = current != kUnknownStyle && ((foreground(target) < 0 && foreground(current) >= 0) ||
                                                             (background(target) < 0 && background(current) >= 0));
        if (current == kUnknownStyle || dropsRendition || dropsColour) {
            sgr.add(c_.sgr0);
            current = make(-1, -1, false, false, false);
            s.lineGraphics = sgr0EndsLineGraphics_ ? 0 : -1;
        }
        if ((target & kBold) && !(current & kBold)) sgr.add(c_.bold);
        if ((target & kBlink) && !(current & kBlink)) sgr.add(c_.blink);
        if ((target & kReverse) && !(current & kReverse)) sgr.add(c_.reverse);
        if (foreground(target) != foreground(current) && foreground_) sgr.add(foreground_(foreground(target)));
        if (background(target) != background(current) && background_) sgr.add(background_(background(target)));
        s.style = target;
    }

    // Joins consecutive "ESC [ ... m" strings into one, as ECMA-48 allows.
    class Sgr {
      public:
        explicit Sgr(std::string& out) : out_(out) {}
        void add(const std::string& piece) {
            if (piece.empty()) return;
            const std::size_t params = pureSuffix(piece);
            if (open_ != std::string::npos && params == 0) {
                const std::string_view body = std::string_view(piece).substr(2, piece.size() - 3);
                out_.pop_back();  // the 'm'
                if (out_.size() == open_ + 2) out_ += '0';  // "ESC [ m" means 0
                out_ += ';';
                out_ += body.empty() ? std::string_view("0") : body;
                out_ += 'm';
                return;
            }
            out_ += piece;
            open_ = params == std::string::npos ? std::string::npos : out_.size() - (piece.size() - params);
        }

      private:
        // Where the trailing "ESC [ digits ; m" of `piece` starts, or npos.
        static std::size_t pureSuffix(std::string_view piece) {
            if (piece.size() < 3 || piece.back() != 'm') return std::string::npos;
            std::size_t i = piece.size() - 1;
            while (i > 0 && (std::isdigit(static_cast<unsigned char>(piece[i - 1])) || piece[i - 1] == ';')) --i;
            if (i < 2 || piece[i - 1] != '[' || piece[i - 2] != '\x1b') return std::string::npos;
            return i - 2;
        }
        std::string& out_;
        std::size_t open_ = std::string::npos;
    };

    // --- glyphs ------------------------------------------------------------------

    int glyphBytes(char32_t ch) const { return c_.utf8 ? utf8Length(ch) : 1; }

    void appendGlyph(std::string& out, char32_t ch) const {
        if (ch >= 0x80 && !c_.utf8) {
            out += '?';  // never chosen: such terminals get ASCII glyphs
        } else {
            appendUtf8(out, ch);
        }
    }

    Controls c_;
    CursorMoves cursor_;
    ScrollPlanner planner_;
    FilledControl scrollForwardBy_, scrollBackBy_, foreground_, background_, repeat_;
    bool sgr0EndsLineGraphics_ = false;
    int shortestRepeat_ = 0;
    State s_;
    State bestState_;  // scratch states, kept to reuse their memory
    State trial_;
};

}  // namespace rtaf
