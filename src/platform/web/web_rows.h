// The text screen as the page shows it: each row one line of HTML, the
// cells of one look gathered into a span whose classes name the colours
// (f0-f15 foreground, b0-b7 background, PC numbering), blink (k) and the
// cursor (c). The page's style sheet gives the classes their look, so a
// row's HTML only changes when what the row shows changes.
//
// Pure logic, free of any browser header, so it is tested natively.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_screen.h"

namespace rtaf {

// Cells of one look next to each other: the attribute byte, whether the
// cursor is on them (then the run is that one cell) and their glyphs in UTF-8.
struct WebRun {
    std::uint8_t attr = 0x07;
    bool cursor = false;
    std::string text;
    bool operator==(const WebRun&) const = default;
};

// Row `row` (1-based) as runs; the cursor is marked only when it is visible
// and on a cell of that row.
std::vector<WebRun> webRowRuns(const TextScreen& screen, int row);

// The runs as HTML, the glyphs escaped.
std::string webRowHtml(const std::vector<WebRun>& runs);

// What the page shows, row by row, so that an update sends only the rows
// that changed since the last one.
class WebScreenCopy {
  public:
    struct RowUpdate {
        int row;  // 1-based
        std::string html;
    };
    std::vector<RowUpdate> update(const TextScreen& screen);
    // The page was cleared: the next update sends every row.
    void forget() {
        shown_ = {};
        known_ = false;
    }

  private:
    std::array<std::string, TextScreen::kRows> shown_{};
    bool known_ = false;
};

}  // namespace rtaf
