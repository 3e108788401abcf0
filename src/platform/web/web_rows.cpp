/*
 * Turns each screen row into HTML and keeps the HTML last sent for every row, so that an update
 * returns only the rows that differ. webRowRuns groups a row's cells into runs, webRowHtml wraps
 * each run in a span with classes derived from its attribute byte, and WebScreenCopy::update
 * compares the result with its stored copy.
 */
#include "platform/web/web_rows.h"

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace rtaf {

namespace {

// Only the characters that could open a tag or an entity are replaced, since the text lands in
// element content and never inside an attribute.
void appendEscaped(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
}

}  // namespace

std::vector<WebRun> webRowRuns(const TextScreen& screen, int row) {
    // Columns run from 1, so a cursorCol of 0 matches no cell; so does a cursor parked at column
    // 81.
    const int cursorCol =
        screen.cursorVisible() && screen.cursorRow() == row ? screen.cursorCol() : 0;
    std::vector<WebRun> runs;
    for (int col = 1; col <= TextScreen::kCols; ++col) {
        const Cell& cell = screen.at(row, col);
        const bool cursor = col == cursorCol;
        // A run starts at the first cell, at the cursor cell, at the cell after it, and wherever
        // the attribute changes. With the cursor at column 10 of a blank row this gives columns
        // 1-9, 10 and 11-80.
        if (runs.empty() || cursor || runs.back().cursor || runs.back().attr != cell.attr)
            runs.push_back(WebRun{cell.attr, cursor, {}});
        appendUtf8(runs.back().text, cp437ToUnicode(cell.ch));
    }
    return runs;
}

std::string webRowHtml(const std::vector<WebRun>& runs) {
    std::string html;
    for (const WebRun& run : runs) {
        html += "<span class=\"f";
        // Low nibble is the foreground, bits 4-6 the background, bit 7 blink: 0x9F gives "f15 b1
        // k".
        html += std::to_string(run.attr & 0x0F);
        html += " b";
        html += std::to_string(run.attr >> 4 & 0x07);
        if (run.attr & 0x80) html += " k";
        if (run.cursor) html += " c";
        html += "\">";
        appendEscaped(html, run.text);
        html += "</span>";
    }
    return html;
}

std::vector<WebScreenCopy::RowUpdate> WebScreenCopy::update(const TextScreen& screen) {
    std::vector<RowUpdate> changed;
    for (int row = 1; row <= TextScreen::kRows; ++row) {
        std::string html = webRowHtml(webRowRuns(screen, row));
        auto& shown = shown_[static_cast<std::size_t>(row - 1)];
        // Before the first update, or after forget, every row is sent even when its HTML equals
        // the stored empty string.
        if (known_ && html == shown) continue;
        shown = html;
        changed.push_back(RowUpdate{row, std::move(html)});
    }
    known_ = true;
    return changed;
}

}  // namespace rtaf
