/*
 * Asks the reader a question and waits for the answer. askYesNo loops on waitKey until it gets one
 * of its yes or no keys, echoes that key and pauses briefly. inputField echoes each accepted key
 * into a field that starts at the cursor and accumulates the typed text in the caller's string. It
 * refuses other keys with an alert and ends on Enter, on a full field or on a cancel key. The
 * clock event stays held from the first key to the last, and on exit the colours, cursor and clock
 * are put back.
 */
#include "ui/prompts.h"

#include <algorithm>

#include "platform/key_codes.h"
#include "ui/alerts.h"
#include "ui/colours.h"
#include "ui/display.h"
#include "ui/output.h"

namespace rtaf {

namespace {
// Written back over a deleted character so the cell looks empty again; it is the same byte the
// header names kShade.
constexpr std::uint8_t kFieldCell = 176;
// Compared with the last byte of any key, single or extended, so both the F2 key and a plain '<'
// cancel the field.
constexpr std::uint8_t kCancelCode = 60;  // F2's scan code, and the '<' character
}  // namespace

bool askYesNo(Display& d) {
    std::string key;
    bool yes = false;
    for (;;) {
        key = waitKey(d.traps);
        // Extended keys arrive as more than one byte, so the size check below keeps an extended
        // key whose last byte happens to be 'y' or 'n' (Alt+Y in the tests) from answering.
        const auto last = static_cast<std::uint8_t>(key.back());
        if (key.size() == 1 && (last == 'y' || last == 'Y' || last == ' ' || last == chr::kEnter)) {
            yes = true;
            break;
        }
        if (key.size() == 1 && (last == 'n' || last == 'N' || last == chr::kEsc)) {
            yes = false;
            break;
        }
        // The alert does not end the wait: the loop goes on until a yes or no key arrives.
        refuseKey(d, "Y or n, please... ");
    }
    // Enter is echoed as a line end, which scrolls the window when the question sits on its last
    // row; any other answer key is echoed as its own character, Esc included.
    if (key[0] == static_cast<char>(chr::kEnter)) {
        d.screen.newLine();
    } else {
        d.screen.writeChar(static_cast<std::uint8_t>(key[0]));
    }
    // Keeps the echo visible for 0.75 seconds; a key typed ahead ends the pause early and stays
    // buffered for the next reader of keys.
    waitOrKey(d, 0.75);
    hideCursor(d);
    return yes;
}

void inputField(Display& d, std::string& text, int maxLen, bool codePageLetters) {
    // While held, the clock event does not run during the field; it runs at the first event
    // service after releaseClockEvent.
    holdClockEvent(d.traps);
    const int row = d.screen.cursorRow();
    const int firstCol = d.screen.cursorCol();
    int count = 0;
    bool cancelled = false;
    for (;;) {
        count = 0;
        // The pass ends by itself once the cursor reaches the cell after the field: with firstCol
        // 16 and maxLen 3, typing "123" leaves the cursor at 19 and the loop stops without Enter.
        while (d.screen.cursorCol() != firstCol + maxLen) {
            const std::string key = waitKey(d.traps);
            const auto last = static_cast<std::uint8_t>(key.back());
            if (key.size() == 1 && last == chr::kEnter) break;
            // The cancel clears what was typed, but the typed characters stay visible in the
            // field's cells.
            if ((key.size() == 1 && last == chr::kEsc) || last == kCancelCode) {
                text.clear();
                cancelled = true;
                break;
            }
            if (key.size() == 1 && last == chr::kBackspace) {
                // Example: after "ab" the cursor is at firstCol+2, so col is firstCol+1, count
                // drops from 2 to 1 and text becomes "a". With nothing typed, the max keeps col at
                // firstCol.
                const int col = std::max(d.screen.cursorCol() - 1, firstCol);
                if (count > 1) {
                    --count;
                    text.resize(static_cast<std::size_t>(count));
                } else {
                    count = 0;
                    text.clear();
                }
                d.screen.setCursor(row, col);
                setFieldColours(d);
                // writeChar moves the cursor on, so it is set back to col afterwards, leaving it
                // on the freed cell.
                d.screen.writeChar(kFieldCell);
                d.screen.setCursor(row, col);
                continue;
            }
            // Printable ASCII is accepted, and bytes 128 and up only when codePageLetters is set;
            // Tab and other control bytes fall through to the refusal.
            if (key.size() == 1 && ((last >= 32 && last <= 126) || (codePageLetters && last >= 128))) {
                text.push_back(static_cast<char>(last));
                ++count;
                setFieldColours(d);
                d.screen.writeChar(last);
                continue;
            }
            refuseKey(d, "Can't use that key.");
        }
        // An Enter on an empty field does not return: the reader is told and a new pass starts,
        // with count reset to 0.
        if (cancelled || !text.empty()) break;
        refuseKey(d, "I need input...");
    }
    setNormalColours(d);
    // Whatever ended the field, the cursor goes to column 1 of the window's bottom row in normal
    // colours.
    d.screen.setCursor(d.windowBottom, 1);
    hideCursor(d);
    releaseClockEvent(d.traps);
}

}  // namespace rtaf
