// The shortest way to move a terminal's cursor from where it is to where it
// must go, among the moves the terminal offers: an absolute move, home, a
// carriage return, line feeds, a row or column alone, or relative steps, with
// the scroll region's margins and the last column's quirks in mind.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/terminal_look.h"

namespace rtaf {

class CursorMoves {
  public:
    explicit CursorMoves(const TerminalControls& controls)
        : c_(controls),
          row_(c_.row),
          column_(c_.column),
          right_(c_.right),
          leftBy_(c_.leftBy),
          upBy_(c_.upBy),
          downBy_(c_.downBy) {}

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
    static bool lineFeedSafe(const ShownTerminal& s, int row) {
    return s.top >= 0 && row != s.bottom && row < s.rows - 1;
    }

    // The shortest way from the cursor to (row, col).
    Move moveString(const ShownTerminal& s, int row, int col) const {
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

    void moveCursor(ShownTerminal& s, std::string& out, int row, int col) const {
    const Move move = moveString(s, row, col);
    out += move.first;
    for (int i = 0; i < move.times; ++i) out += move.then;
    s.row = row;
    s.col = col;
    }

    // The absolute move, filled in once for each place.
    const std::string& moveTo(int row, int col) const {
        const int key = row * 4096 + col;
        auto it = moves_.find(key);
        if (it == moves_.end()) it = moves_.emplace(key, c_.moveTo(row, col)).first;
        return it->second;
    }

  private:
    TerminalControls c_;
    FilledControl row_, column_, right_, leftBy_, upBy_, downBy_;
    mutable std::unordered_map<int, std::string> moves_;
};

}  // namespace rtaf
