/*
 * Reads a one-key yes/no answer and a typed text field, both waiting with waitKey and answering
 * keys they do not take with refuseKey. inputField takes its first column from the cursor, so the
 * caller places the cursor on the field first; it holds the clock event until it returns.
 */
#include "screen/prompts.h"

#include <algorithm>

#include "platform/key_codes.h"
#include "screen/alerts.h"
#include "screen/colours.h"
#include "screen/output.h"
#include "session/session.h"

namespace rtaf {

namespace {
constexpr std::uint8_t kFieldCell = 176;
constexpr std::uint8_t kCancelCode = 60;  // F2's scan code, and the '<' character
}  // namespace

// True for y, Y, Space or Enter, false for n, N or Esc; any other key, or a key of more than one
// byte, is refused and awaited again.
bool askYesNo(Session& s) {
    std::string key;
    bool yes = false;
    for (;;) {
        key = waitKey(s);
        const auto last = static_cast<std::uint8_t>(key.back());
        if (key.size() == 1 && (last == 'y' || last == 'Y' || last == ' ' || last == chr::kEnter)) {
            yes = true;
            break;
        }
        if (key.size() == 1 && (last == 'n' || last == 'N' || last == chr::kEsc)) {
            yes = false;
            break;
        }
        refuseKey(s, "Y or n, please... ");
    }
    // Enter moves to a new line instead of being echoed; every other answer is echoed as typed,
    // then a pause of 0.75 seconds that a key cuts short.
    if (key[0] == static_cast<char>(chr::kEnter)) {
        s.screen.newLine();
    } else {
        s.screen.writeChar(static_cast<std::uint8_t>(key[0]));
    }
    waitOrKey(s, 0.75);
    hideCursor(s);
    return yes;
}

void inputField(Session& s, std::string& text, int maxLen, bool codePageLetters) {
    holdClockEvent(s);
    const int row = s.screen.cursorRow();
    const int firstCol = s.screen.cursorCol();
    int count = 0;
    bool cancelled = false;
    for (;;) {
        count = 0;
        // With firstCol 42 and maxLen 24, the 24th character moves the cursor to column 66 and
        // ends the field just as Enter would.
        while (s.screen.cursorCol() != firstCol + maxLen) {
            const std::string key = waitKey(s);
            const auto last = static_cast<std::uint8_t>(key.back());
            if (key.size() == 1 && last == chr::kEnter) break;
            // Checked on the last byte of any key and before the printable test, so '<' cancels
            // rather than being typed.
            if ((key.size() == 1 && last == chr::kEsc) || last == kCancelCode) {
                text.clear();
                cancelled = true;
                break;
            }
            if (key.size() == 1 && last == chr::kBackspace) {
                // Clamped so Backspace in the first column stays there; the cell is redrawn as an
                // empty field cell and the cursor put back on it.
                const int col = std::max(s.screen.cursorCol() - 1, firstCol);
                if (count > 1) {
                    --count;
                    text.resize(static_cast<std::size_t>(count));
                } else {
                    count = 0;
                    text.clear();
                }
                s.screen.setCursor(row, col);
                setFieldColours(s);
                s.screen.writeChar(kFieldCell);
                s.screen.setCursor(row, col);
                continue;
            }
            if (key.size() == 1 && ((last >= 32 && last <= 126) || (codePageLetters && last >= 128))) {
                text.push_back(static_cast<char>(last));
                ++count;
                setFieldColours(s);
                s.screen.writeChar(last);
                continue;
            }
            refuseKey(s, "Can't use that key.");
        }
        // Only a cancel returns an empty text; Enter on an empty field is refused and the field
        // starts over.
        if (cancelled || !text.empty()) break;
        refuseKey(s, "I need input...");
    }
    setNormalColours(s);
    s.screen.setCursor(s.windowBottom, 1);
    hideCursor(s);
    releaseClockEvent(s);
}

}  // namespace rtaf
