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
// machine), parameterised ones as functions; a missing one is empty and the
// presenter does without it. Pure logic, no I/O and no terminal library, so
// it is tested on its own with a small emulated terminal.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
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

class TerminalPresenter {
  public:
    struct Controls {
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

    explicit TerminalPresenter(Controls controls)
        : c_(std::move(controls)),
          row_(c_.row),
          column_(c_.column),
          right_(c_.right),
          leftBy_(c_.leftBy),
          upBy_(c_.upBy),
          downBy_(c_.downBy),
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
            std::vector<Plan> plans = candidates(w, differing, drawToo);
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
    // A parameterised control string, filled in once for each number: the
    // same moves and colours come back on every update.
    class Filled {
      public:
        explicit Filled(std::function<std::string(int)> make) : make_(std::move(make)) {}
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

    const std::string& moveTo(int row, int col) const {
        const int key = row * 4096 + col;
        auto it = moves_.find(key);
        if (it == moves_.end()) it = moves_.emplace(key, c_.moveTo(row, col)).first;
        return it->second;
    }

    // No real look has this style.
    static constexpr Look kUnknown{0xFFFF, 0xFFFF};
    static constexpr std::uint32_t kUnknownStyle = 0xFFFFFFFF;

    struct State {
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

    struct Work {
        const std::vector<Look>& wanted;
        int rows;
        int cols;
        std::vector<char> rowSame;  // wanted row r is shown row r
        std::vector<std::uint64_t> wantedHash;
        std::vector<std::uint64_t> shownHash;  // of the rows shown before the update
        const Look* row(int r) const { return wanted.data() + static_cast<std::ptrdiff_t>(r) * cols; }
    };

    // Eight bytes (two looks) at a time, in four independent lanes that keep
    // the multiplier busy. Rows found alike by their hashes are compared in
    // full before anything relies on it.
    static std::uint64_t hashRow(const Look* row, int cols) {
        constexpr std::uint64_t kPrime = 0x100000001b3ull;
        const auto* bytes = reinterpret_cast<const unsigned char*>(row);
        const std::size_t size = sizeof(Look) * static_cast<std::size_t>(cols);
        const auto word = [bytes](std::size_t at) {
            std::uint64_t v;
            std::memcpy(&v, bytes + at, sizeof v);
            return v;
        };
        std::uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull, c = 0x9e3779b97f4a7c15ull, d = 1;
        std::size_t i = 0;
        for (; i + 32 <= size; i += 32) {
            a = (a ^ word(i)) * kPrime;
            b = (b ^ word(i + 8)) * kPrime;
            c = (c ^ word(i + 16)) * kPrime;
            d = (d ^ word(i + 24)) * kPrime;
        }
        for (; i < size; i += sizeof(Look)) {
            std::uint32_t v;
            std::memcpy(&v, bytes + i, sizeof v);
            a = (a ^ v) * kPrime;
        }
        std::uint64_t h = a;
        for (const std::uint64_t lane : {b, c, d}) h = (h ^ (h >> 29) ^ lane) * kPrime;
        return h ^ (h >> 32);
    }

    // A way to get there: nothing first, a scroll of rows [top, bottom] by
    // `lines` (up when positive) first, or a clear of the whole screen first.
    struct Plan {
        enum class Kind { Draw, Scroll, Clear } kind = Kind::Draw;
        int top = 0;
        int bottom = 0;
        int lines = 0;
        std::uint32_t fill = 0;  // the style the opened rows are filled with
        bool verified = false;   // the moved rows are known to land on wanted ones
    };

    static const Look* shownRow(const State& s, int r) {
        return s.shown.data() + static_cast<std::ptrdiff_t>(r) * s.cols;
    }
    static Look* shownRow(State& s, int r) { return s.shown.data() + static_cast<std::ptrdiff_t>(r) * s.cols; }

    static bool sameRow(const State& s, const Work& w, int wantedRow, int shownRowIndex) {
        return std::memcmp(w.row(wantedRow), shownRow(s, shownRowIndex), sizeof(Look) * static_cast<std::size_t>(w.cols)) == 0;
    }

    // --- choosing -------------------------------------------------------------

    // Whether a style makes erased cells look predictable, and how they look.
    bool erasesTo(std::uint32_t style, Look& look) const {
        if (style == kUnknownStyle || (style & cellstyle::kReverse) != 0) return false;
        const int bg = c_.backColourErase ? cellstyle::background(style) : -1;
        look = Look::of(U' ', cellstyle::make(-1, bg, false, false, false));
        return true;
    }

    // The style to fill opened rows with: the look of the wanted rows' last
    // cells when that is a plain blank the terminal can erase to.
    std::uint32_t fillFor(const Work& w, int top, int bottom) const {
        for (int r = bottom; r >= top; --r) {
            const Look& last = w.row(r)[w.cols - 1];
            if (last.blank() && (last.style & cellstyle::kReverse) == 0 &&
                (c_.backColourErase || cellstyle::background(last.style) == -1)) {
                return last.style;
            }
        }
        return cellstyle::make(-1, -1, false, false, false);
    }

    // The run of wanted rows that are shown rows `distance` further down (up
    // when negative) and would otherwise be drawn most; taken as `best` when
    // it gains more rows than `bestGain`.
    static void tryDistance(const Work& w, int distance, int& bestGain, Plan& best) {
        const int rows = w.rows;
        const int dir = distance > 0 ? 1 : -1;
        const int k = std::abs(distance);
        int runStart = -1;
        int gain = 0;
        for (int r = 0; r <= rows; ++r) {
            const int from = r + distance;
            const bool match = r < rows && from >= 0 && from < rows &&
                               w.wantedHash[static_cast<std::size_t>(r)] == w.shownHash[static_cast<std::size_t>(from)];
            if (match) {
                if (runStart < 0) {
                    runStart = r;
                    gain = 0;
                }
                if (!w.rowSame[static_cast<std::size_t>(r)]) ++gain;
                continue;
            }
            if (runStart >= 0 && gain > bestGain) {
                bestGain = gain;
                best.kind = Plan::Kind::Scroll;
                best.lines = distance;
                best.top = dir > 0 ? runStart : runStart - k;
                best.bottom = dir > 0 ? r - 1 + k : r - 1;
            }
            runStart = -1;
        }
    }

    // `drawToo` tells whether drawing without a scroll first could still be
    // the shortest way.
    std::vector<Plan> candidates(const Work& w, int differing, bool& drawToo) const {
        std::vector<Plan> plans;
        const int rows = w.rows;
        const bool canScroll = c_.scrollRegion && (!c_.scrollForward.empty() || scrollForwardBy_) &&
                               (!c_.scrollBack.empty() || scrollBackBy_);
        int bestGain = 0;
        if (canScroll) {
            Plan best;
            // The usual change is a scroll by one row (a line step of the
            // reader); when that explains nearly all of it, nothing is
            // searched further.
            for (const int distance : {1, -1}) tryDistance(w, distance, bestGain, best);
            if (bestGain * 4 < differing * 3) {
                // Rows that moved: the run of wanted rows found `k` rows lower
                // (a scroll up) or higher (down) in what is shown that would
                // otherwise be drawn most. Only distances at which some changed
                // row is found shown elsewhere are tried (rows common on the
                // screen, such as blank ones, suggest none); rows are matched by
                // their hashes here and compared in full for the run chosen.
                std::vector<std::pair<std::uint64_t, int>> shown;
                shown.reserve(static_cast<std::size_t>(rows));
                for (int r = 0; r < rows; ++r) shown.emplace_back(w.shownHash[static_cast<std::size_t>(r)], r);
                std::sort(shown.begin(), shown.end());
                std::vector<int> distances;
                for (int r = 0; r < rows; ++r) {
                    if (w.rowSame[static_cast<std::size_t>(r)]) continue;
                    const auto range = std::equal_range(shown.begin(), shown.end(),
                                                        std::pair{w.wantedHash[static_cast<std::size_t>(r)], 0},
                                                        [](const auto& a, const auto& b) { return a.first < b.first; });
                    if (range.second - range.first > 2) continue;
                    for (auto it = range.first; it != range.second; ++it) {
                        if (it->second != r) distances.push_back(it->second - r);
                    }
                }
                std::sort(distances.begin(), distances.end());
                distances.erase(std::unique(distances.begin(), distances.end()), distances.end());
                for (const int distance : distances) tryDistance(w, distance, bestGain, best);
            }
            if (bestGain > 0) {
                const int n = std::abs(best.lines);
                const int first = best.lines > 0 ? best.top : best.top + n;
                const int last = best.lines > 0 ? best.bottom - n : best.bottom;
                for (int r = first; r <= last && bestGain > 0; ++r) {
                    if (!sameRow(s_, w, r, r + best.lines)) bestGain = 0;
                }
            }
            if (bestGain > 0) {
                best.verified = true;
                // When moved rows explain nearly all the change, drawing them
                // again cannot be shorter than moving them.
                drawToo = bestGain * 4 < differing * 3;
                best.fill = best.lines > 0 ? fillFor(w, best.bottom - best.lines + 1, best.bottom)
                                           : fillFor(w, best.top, best.top - best.lines - 1);
                plans.push_back(best);
            }
        }
        // When moved rows explain most of the change, nothing else will beat them.
        if (bestGain * 2 >= differing) return plans;
        if (canScroll) {
            // Rows replaced: the longest run of rows that mostly change,
            // scrolled out blank first.
            int runStart = -1;
            int longest = 0;
            Plan blankOut;
            for (int r = 0; r <= rows; ++r) {
                if (r < rows && replaced(w, r)) {
                    if (runStart < 0) runStart = r;
                    continue;
                }
                if (runStart >= 0 && r - runStart > longest) {
                    longest = r - runStart;
                    blankOut.kind = Plan::Kind::Scroll;
                    blankOut.top = runStart;
                    blankOut.bottom = r - 1;
                    blankOut.lines = r - runStart;
                }
                runStart = -1;
            }
            if (longest >= 3) {
                // One moved row saves less than scrolling out the block first
                // does (no erases of old row ends, shorter moves): not worth
                // a try of its own.
                if (bestGain == 1) plans.clear();
                blankOut.fill = fillFor(w, blankOut.top, blankOut.bottom);
                plans.push_back(blankOut);
                // Both ways write the same new text; drawing over the old
                // rows saves the scroll (some 15 bytes) but must erase (3
                // bytes each) what old rows had beyond the new ones.
                int erases = 0;
                for (int r = blankOut.top; r <= blankOut.bottom; ++r) {
                    if (lastUsed(w.row(r), w.cols) < lastUsed(shownRow(s_, r), w.cols)) ++erases;
                }
                drawToo = erases <= 2;
            }
        }
        // Clearing pays only when it destroys nothing that would have stayed.
        bool clearing = !c_.clear.empty() && differing * 2 >= rows;
        for (int r = 0; r < rows && clearing; ++r) {
            clearing = w.rowSame[static_cast<std::size_t>(r)] ? blankRow(w.row(r), w.cols) : replaced(w, r);
        }
        if (clearing) {
            Plan clear;
            clear.kind = Plan::Kind::Clear;
            clear.fill = dominantBlank(w);
            plans.push_back(clear);
        }
        return plans;
    }

    // One past the last cell that is not a blank like the row's last.
    static int lastUsed(const Look* row, int cols) {
        int c = cols;
        while (c > 0 && row[c - 1] == row[cols - 1]) --c;
        return c;
    }

    static bool blankRow(const Look* row, int cols) {
        return std::all_of(row, row + cols, [](const Look& look) { return look.blank(); });
    }

    // Most of the row's cells change (a blank row that stays blank counts too).
    bool replaced(const Work& w, int r) const {
        const Look* want = w.row(r);
        const Look* shown = shownRow(s_, r);
        int differ = 0;
        int used = 0;
        for (int c = 0; c < w.cols; ++c) {
            if (!(want[c] == shown[c])) ++differ;
            if (!want[c].blank() || !shown[c].blank()) used = c + 1;
        }
        return differ * 2 > used || (used == 0 && differ == 0);
    }

    // The most common blank the terminal can erase to (blanks differ only
    // in their background).
    std::uint32_t dominantBlank(const Work& w) const {
        std::array<int, 32> counts{};
        for (const Look& look : w.wanted) {
            if (!look.blank() || (look.style & cellstyle::kReverse) != 0) continue;
            ++counts[look.style >> 5 & 31];
        }
        if (!c_.backColourErase) return cellstyle::make(-1, -1, false, false, false);
        const auto most = std::max_element(counts.begin(), counts.end()) - counts.begin();
        const int bg = most == cellstyle::kDefaultColour ? -1 : static_cast<int>(most);
        return cellstyle::make(-1, bg, false, false, false);
    }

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
        const Filled& many = up ? scrollForwardBy_ : scrollBackBy_;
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

    // --- the cursor ----------------------------------------------------------------

    // A cursor move: `first`, then `then` repeated `times`. The views point
    // into kept control strings and are used before the next one is made.
    struct Move {
        std::string_view first;
        std::string_view then;
        int times = 0;
        std::size_t size() const { return first.size() + then.size() * static_cast<std::size_t>(times); }
        bool none() const { return first.empty() && (then.empty() || times == 0); }
    };

    static void keepShorter(Move& best, Move candidate) {
        if (candidate.none()) return;
        if (best.none() || candidate.size() < best.size()) best = candidate;
    }

    // A line feed from `row` moves down without scrolling.
    static bool lineFeedSafe(const State& s, int row) {
        return s.top >= 0 && row != s.bottom && row < s.rows - 1;
    }

    // The shortest way from the cursor to (row, col).
    Move moveString(const State& s, int row, int col) const {
        if (s.row == row && s.col == col) return {};
        Move best{moveTo(row, col), {}, 0};
        if (row == 0 && col == 0) keepShorter(best, {c_.home, {}, 0});
        const bool rowKnown = s.row >= 0;
        const bool colKnown = rowKnown && s.col >= 0;
        if (!rowKnown) return best;
        if (s.row == row) {
            if (col == 0) keepShorter(best, {c_.carriageReturn, {}, 0});
            if (column_) keepShorter(best, {column_(col), {}, 0});
            if (colKnown && col > s.col && right_) keepShorter(best, {right_(col - s.col), {}, 0});
            if (colKnown && col < s.col) {
                if (leftBy_) keepShorter(best, {leftBy_(s.col - col), {}, 0});
                if (s.col - col <= 4) keepShorter(best, {{}, c_.left, s.col - col});
            }
            return best;
        }
        const int down = row - s.row;
        Move vertical;
        if (row_) vertical = {row_(row), {}, 0};
        // Relative moves stop at the scroll region's margins from inside it.
        const bool relative = s.top >= 0 && (down > 0 ? row <= (s.row <= s.bottom ? s.bottom : s.rows - 1)
                                                      : row >= (s.row >= s.top ? s.top : 0));
        if (relative && down > 0 && downBy_) keepShorter(vertical, {downBy_(down), {}, 0});
        if (relative && down < 0 && upBy_) keepShorter(vertical, {upBy_(-down), {}, 0});
        if (relative && down < 0 && down >= -4) keepShorter(vertical, {{}, c_.up, -down});
        bool feeds = down > 0 && down <= 4 && !c_.down.empty();
        for (int k = s.row; feeds && k < row; ++k) feeds = lineFeedSafe(s, k);
        const bool feedReturns = c_.newlineReturns && c_.down == "\n";
        if (col == 0) {
            if (feeds) keepShorter(best, {feedReturns ? std::string_view() : std::string_view(c_.carriageReturn), c_.down, down});
            // The carriage return and a one-string vertical move.
            if (!vertical.none() && vertical.times == 0 && !c_.carriageReturn.empty()) {
                keepShorter(best, {c_.carriageReturn, vertical.first, 1});
            }
        } else if (colKnown && col == s.col && !feedReturns) {
            if (feeds) keepShorter(best, {{}, c_.down, down});
            keepShorter(best, vertical);
        }
        return best;
    }

    void moveCursor(State& s, std::string& out, int row, int col) const {
        const Move move = moveString(s, row, col);
        out += move.first;
        for (int i = 0; i < move.times; ++i) out += move.then;
        s.row = row;
        s.col = col;
    }

    // --- glyphs ------------------------------------------------------------------

    int glyphBytes(char32_t ch) const {
        if (!c_.utf8 || ch < 0x80) return 1;
        if (ch < 0x800) return 2;
        if (ch < 0x10000) return 3;
        return 4;
    }

    void appendGlyph(std::string& out, char32_t ch) const {
        if (ch < 0x80) {
            out.push_back(static_cast<char>(ch));
        } else if (!c_.utf8) {
            out += '?';  // never chosen: such terminals get ASCII glyphs
        } else if (ch < 0x800) {
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        } else if (ch < 0x10000) {
            out += static_cast<char>(0xE0 | (ch >> 12));
            out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (ch >> 18));
            out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }

    Controls c_;
    Filled row_, column_, right_, leftBy_, upBy_, downBy_, scrollForwardBy_, scrollBackBy_, foreground_,
        background_, repeat_;
    mutable std::unordered_map<int, std::string> moves_;
    bool sgr0EndsLineGraphics_ = false;
    int shortestRepeat_ = 0;
    State s_;
    State bestState_;  // scratch states, kept to reuse their memory
    State trial_;
};

}  // namespace rtaf
