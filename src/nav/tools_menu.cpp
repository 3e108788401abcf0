/*
 * Draws the tools menu in a box over a saved screen region, then waits for keys until
 * toolsMenuAnswer accepts one, refusing the others with a hint. The accepted key is echoed in the
 * selection cell for a short pause before the region under the box is restored. Only a Select
 * answer sets the caller's toolChoice and returns true.
 */
#include "nav/tools_menu.h"

#include "nav/go_to.h"
#include "platform/key_codes.h"
#include "session/session.h"
#include "ui/alerts.h"
#include "ui/colours.h"
#include "ui/output.h"
#include "ui/prompts.h"
#include "ui/regions.h"

namespace rtaf {

namespace {

// saveRegion and restoreRegion both take these sizes, which must match so that the screen under
// the box comes back whole.
constexpr int kBoxHeight = 14;
constexpr int kBoxWidth = 25;
constexpr int kSelectionRow = 19;
constexpr int kSelectionColumn = 47;
constexpr double kEchoPause = 0.5;

// The selection cursor blinks black on white in both schemes; the echo stands
// out from the menu text in the colour scheme.
constexpr SchemePair kCursorColours{{16, 7}, {16, 7}};
// Echo colours, set before the key wait and set again before the echo is written.
constexpr SchemePair kEchoColours{{0, 7}, {1, 3}};

constexpr char kLeftTriangle = 17;
constexpr char kRightTriangle = 16;
// F2's scan code; a plain '<' has the same code, and only the last byte is looked at.
constexpr std::uint8_t kCloseCode = 60;

struct MenuLine {
    int row;
    int col;
    const char* text;
};

// Each menu line is padded to 20 characters so that a redraw covers the whole line.
constexpr MenuLine kItems[] = {
    {9, 30, "    * SEARCH *      "},
    {10, 30, "1. EXACT match      "},
    {11, 30, "2. ANY match        "},
    {12, 30, "    * GOTO *        "},
    {13, 30, "3. Chapter Number   "},
    {14, 30, "4. Page Number      "},
    {15, 30, "5. Chapter Name     "},
    {16, 30, "6. Word or Phrase   "},
    {17, 30, "R. Repeat Last #6   "},
};

// Runs before every key wait, so the box is repainted after each refusal. It finishes with the
// echo colours set and the cursor on the selection cell.
void drawMenu(Session& s) {
    holdClockEvent(s.traps);
    setFieldColours(s.display);
    printAt(s.display, std::string(1, kLeftTriangle) + " TOOLS MENU " + kRightTriangle, 7, 33);
    for (const MenuLine& item : kItems) printAt(s.display, item.text, item.row, item.col);
    printAt(s.display, std::string("Your Selection -") + kRightTriangle + "   ", kSelectionRow, 30);
    setColours(s.display, kCursorColours);
    printAt(s.display, std::string(1, kShade), kSelectionRow, kSelectionColumn);
    setColours(s.display, kEchoColours);
    s.display.screen.setCursor(kSelectionRow, kSelectionColumn);
    releaseClockEvent(s.traps);
}

}  // namespace

// '1' maps to 1 and '2' to 0, while the digits 3 to 6 and R map to go_to_kind values. An empty key
// is refused.
ToolsMenuAnswer toolsMenuAnswer(const std::string& key) {
    using Kind = ToolsMenuAnswer::Kind;
    if (key.empty()) return {Kind::Refuse, 0};
    if (key.size() == 1) {
        switch (key[0]) {
            case '1': return {Kind::Select, 1};
            case '2': return {Kind::Select, 0};
            case '3': return {Kind::Select, go_to_kind::kChapterNumber};
            case '4': return {Kind::Select, go_to_kind::kPageNumber};
            case '5': return {Kind::Select, go_to_kind::kChapterName};
            case '6': return {Kind::Select, go_to_kind::kPhrase};
            case 'R':
            case 'r': return {Kind::Select, go_to_kind::kRepeat};
            default: break;
        }
        // Esc closes the menu only when it arrives as a single byte.
        if (static_cast<std::uint8_t>(key[0]) == chr::kEsc) return {Kind::Close, 0};
    }
    // Any key ending in byte 60 closes the menu. This covers F2 and also a lone '<', which matches
    // no case in the switch.
    if (static_cast<std::uint8_t>(key.back()) == kCloseCode) return {Kind::Close, 0};
    return {Kind::Refuse, 0};
}

bool showToolsMenu(Session& s, int& toolChoice) {
    saveRegion(s.display, kBoxHeight, kBoxWidth);
    drawBox(s.display, kBoxHeight, kBoxWidth);
    ToolsMenuAnswer answer;
    std::string key;
    for (;;) {
        drawMenu(s);
        key = waitKey(s.traps);
        answer = toolsMenuAnswer(key);
        if (answer.kind != ToolsMenuAnswer::Kind::Refuse) break;
        refuseKey(s.display, " 1 to 6, or R ");
    }
    // The echo replaces the selection cursor; the colours are still the echo's.
    setColours(s.display, kEchoColours);
    s.display.screen.setCursor(kSelectionRow, kSelectionColumn);
    if (answer.kind == ToolsMenuAnswer::Kind::Select) {
        // The typed character itself is echoed, so 'r' shows in lower case.
        s.display.screen.writeChar(static_cast<std::uint8_t>(key[0]));
    } else {
        s.display.screen.writeChar(' ');
        s.display.screen.newLine();
    }
    waitOrKey(s.display, kEchoPause);
    restoreRegion(s.display, kBoxHeight, kBoxWidth);
    // On Close, toolChoice is left as it was.
    if (answer.kind != ToolsMenuAnswer::Kind::Select) return false;
    toolChoice = answer.toolChoice;
    return true;
}

}  // namespace rtaf
