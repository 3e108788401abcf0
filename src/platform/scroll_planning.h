// Choosing how to bring a terminal from what it shows to what it should
// show: when rows of the wanted screen are rows of the shown one moved up or
// down, one scroll of a region moves them and only the new rows are drawn;
// when a block of rows is replaced it is scrolled out blank first; when
// nearly everything changes the screen is cleared. Rows are matched by
// hashes and compared in full before anything relies on them. The planner
// only proposes; the presenter tries each proposal and keeps the shortest.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/terminal_look.h"

namespace rtaf {

// The wanted screen, with what is known of it against the shown one.
struct ScreenChange {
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
inline std::uint64_t hashRow(const Look* row, int cols) {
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
struct ScrollPlan {
    enum class Kind { Draw, Scroll, Clear } kind = Kind::Draw;
    int top = 0;
    int bottom = 0;
    int lines = 0;
    std::uint32_t fill = 0;  // the style the opened rows are filled with
    bool verified = false;   // the moved rows are known to land on wanted ones
};

class ScrollPlanner {
  public:
    explicit ScrollPlanner(const TerminalControls& controls) : c_(controls) {}

    // The style to fill opened rows with: the look of the wanted rows' last
    // cells when that is a plain blank the terminal can erase to.
    std::uint32_t fillFor(const ScreenChange& w, int top, int bottom) const {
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
    static void tryDistance(const ScreenChange& w, int distance, int& bestGain, ScrollPlan& best) {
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
                best.kind = ScrollPlan::Kind::Scroll;
                best.lines = distance;
                best.top = dir > 0 ? runStart : runStart - k;
                best.bottom = dir > 0 ? r - 1 + k : r - 1;
            }
            runStart = -1;
        }
    }

    // `drawToo` tells whether drawing without a scroll first could still be
    // the shortest way.
    std::vector<ScrollPlan> candidates(const ShownTerminal& s, const ScreenChange& w, int differing, bool& drawToo) const {
        std::vector<ScrollPlan> plans;
        const int rows = w.rows;
        const bool canScroll = c_.scrollRegion && (!c_.scrollForward.empty() || c_.scrollForwardBy) &&
                               (!c_.scrollBack.empty() || c_.scrollBackBy);
        int bestGain = 0;
        if (canScroll) {
            ScrollPlan best;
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
                    if (!sameRow(s, w, r, r + best.lines)) bestGain = 0;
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
            ScrollPlan blankOut;
            for (int r = 0; r <= rows; ++r) {
                if (r < rows && replaced(s, w, r)) {
                    if (runStart < 0) runStart = r;
                    continue;
                }
                if (runStart >= 0 && r - runStart > longest) {
                    longest = r - runStart;
                    blankOut.kind = ScrollPlan::Kind::Scroll;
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
                    if (lastUsed(w.row(r), w.cols) < lastUsed(shownRow(s, r), w.cols)) ++erases;
                }
                drawToo = erases <= 2;
            }
        }
        // Clearing pays only when it destroys nothing that would have stayed.
        bool clearing = !c_.clear.empty() && differing * 2 >= rows;
        for (int r = 0; r < rows && clearing; ++r) {
            clearing = w.rowSame[static_cast<std::size_t>(r)] ? blankRow(w.row(r), w.cols) : replaced(s, w, r);
        }
        if (clearing) {
            ScrollPlan clear;
            clear.kind = ScrollPlan::Kind::Clear;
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
    bool replaced(const ShownTerminal& s, const ScreenChange& w, int r) const {
        const Look* want = w.row(r);
        const Look* shown = shownRow(s, r);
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
    std::uint32_t dominantBlank(const ScreenChange& w) const {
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

  private:
    static bool sameRow(const ShownTerminal& s, const ScreenChange& w, int wantedRow, int shownRowIndex) {
        return std::memcmp(w.row(wantedRow), shownRow(s, shownRowIndex), sizeof(Look) * static_cast<std::size_t>(w.cols)) == 0;
    }

    TerminalControls c_;
};

}  // namespace rtaf
