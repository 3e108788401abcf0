/*
 * Drives askYesNo and inputField on a simulated machine, with keys scripted in advance. PromptTest
 * draws a question or a field, and its checks compare the screen's characters, attributes, cursor,
 * tones and leftover keys afterwards. Some tests lower the idle allowance so the prompt throws
 * ScriptExhausted while it is still waiting. That freezes the screen mid-answer, with a Backspace
 * just done or an alert still shown. Parameter structs list the key scripts with the text, cells,
 * tone count and unread keys each one should leave.
 */
#include "ui/prompts.h"

#include <gtest/gtest.h>

#include <string>

#include "display_fixture.h"
#include "events/event_traps.h"
#include "platform/key_codes.h"
#include "ui/colours.h"
#include "ui/output.h"

namespace rtaf {
namespace {

// Attribute bytes the tests expect for normal text and for the field's cells.
constexpr std::uint8_t kNormal = 0x30;
constexpr std::uint8_t kField = 0x71;
constexpr char kCell = static_cast<char>(176);

// Key scripts as text: plain bytes are ordinary keys, these stand for extended ones.
const std::string kF1 = "\x01";
// script() presses F2 for this byte; the field must treat it as a cancel, like Esc and '<'.
const std::string kF2 = "\x02";
const std::string kUp = "\x03";
const std::string kAltY = "\x04";
// The reader stops typing for a second: a refused key drops what was typed before it.
const std::string kPause = "\x05";

// Turns a key string into machine input: the bytes 1 to 5 become the extended keys, Alt+Y or a
// one-second pause, and every other byte is pressed as a plain key.
void script(VirtualMachine& vm, const std::string& keys) {
    for (char k : keys) {
        switch (k) {
            case '\x01':
                vm.pressExtended(scan::kF1);
                break;
            case '\x02':
                vm.pressExtended(scan::kF2);
                break;
            case '\x03':
                vm.pressExtended(scan::kUp);
                break;
            case '\x04':
                vm.pressAlt('y');
                break;
            case '\x05':
                vm.pause(1.0);
                break;
            default:
                vm.pressKey(static_cast<std::uint8_t>(k));
        }
    }
}

// Each test starts from a cleared screen in normal colours with the text window restored.
class PromptTest : public testing::DisplayTest {
  protected:
    PromptTest() {
        setNormalColours(display);
        vm.screen().clear();
        restoreWindow(display);
        // How long the machine may sit idle with no scripted input before it throws
        // ScriptExhausted; 100 is far above the 0.75-second echo pause and the alerts.
        vm.setIdleAllowance(100);
    }

    // Writes the question and leaves the cursor after it; returns that column.
    int askAt(int r) {
        // The question is 26 characters long starting at column 10, so the answer's echo lands in
        // column 36.
        printAt(display, "Start at book mark? <Y/n> ", r, 10);
        showCursorAt(display, r, 36);
        return 36;
    }
    // Draws "Page: " and the field's cells, cursor on the first cell; returns its column.
    int drawField(int r, int maxLen) {
        // "Page: " takes columns 10 to 15, so the field's first cell is column 16.
        printAt(display, "Page: " + std::string(static_cast<std::size_t>(maxLen), kCell), r, 10);
        showCursorAt(display, r, 16);
        return 16;
    }
    void expectCursor(int r, int c) {
        EXPECT_EQ(vm.screen().cursorRow(), r);
        EXPECT_EQ(vm.screen().cursorCol(), c);
    }
};

TEST_F(PromptTest, AskYesNoAcceptsItsKeysAndEchoesThem) {
    struct Case {
        char key;
        bool yes;
    } cases[] = {{'y', true}, {'Y', true}, {' ', true}, {'n', false}, {'N', false}, {27, false}};
    int r = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        const int col = askAt(r);
        vm.pause(0.5);
        // The answer is pressed 0.5 seconds after the question appears, so the elapsed time also
        // covers the 0.75-second echo pause.
        vm.pressKey(static_cast<std::uint8_t>(c.key));
        const double t0 = vm.elapsed();
        EXPECT_EQ(askYesNo(display), c.yes);
        // The echoed key is followed by a blank, so the echo wrote only one cell.
        EXPECT_EQ(text(r, col, 2), std::string(1, c.key) + " ");
        EXPECT_FALSE(vm.screen().cursorVisible());
        EXPECT_NEAR(vm.elapsed() - t0, 0.5 + 0.75,
                    2.0 / kTicksPerSecond);  // the echo stays a moment
        // Questions go on every other row so no echo overwrites an earlier one.
        r += 2;
    }
    EXPECT_TRUE(vm.tones().empty());
}

TEST_F(PromptTest, AskYesNoEnterIsYesAndEndsTheLine) {
    askAt(24);
    vm.pause(0.5);
    vm.pressKey(chr::kEnter);
    EXPECT_TRUE(askYesNo(display));
    // A line end on the window's last row scrolls the question up.
    EXPECT_EQ(text(23, 10, 26), "Start at book mark? <Y/n> ");
    // After the scroll the bottom row is empty and the cursor sits at its start.
    EXPECT_EQ(testing::rstrip(row(24)), "");
    expectCursor(24, 1);
}

// A key typed before the question was drawn answers it: the reader typed it
// for this question (q then n at once closes the quit question).
TEST_F(PromptTest, AskYesNoTakesAKeyTypedAhead) {
    const int col = askAt(12);
    vm.typeText("n");
    serviceEvents(traps);  // in the key buffer
    vm.typeText("y");
    EXPECT_FALSE(askYesNo(display));
    EXPECT_EQ(text(12, col, 1), "n");
    // The 'y' was never taken as an answer: the test can still read it afterwards.
    EXPECT_EQ(readKey(traps), "y");  // it ended the pause after the echo and waits for what follows
}

TEST_F(PromptTest, AskYesNoAnswersOtherKeysWithAnAlertAndGoesOnWaiting) {
    struct Case {
        const char* what;
        std::string keys;
    } cases[] = {{"x", "x"}, {"arrow", kUp}, {"F1", kF1}, {"q", "q"}, {"Alt+Y", kAltY}};
    int r = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t tonesBefore = vm.tones().size();
        askAt(r);
        vm.pause(0.5);
        script(vm, c.keys);
        vm.pause(0.5);
        vm.typeText("n");
        EXPECT_FALSE(askYesNo(display));
        // Each refusal sounds six tones.
        EXPECT_EQ(vm.tones().size() - tonesBefore, 6u);
        // Only the 'n' is echoed; the refused key leaves no mark after the question.
        EXPECT_EQ(text(r, 10, 28), "Start at book mark? <Y/n> n ");
        r += 2;
    }
}

TEST_F(PromptTest, AskYesNoQuietMessage) {
    display.quietFlag = true;
    askAt(12);
    vm.pause(0.5);
    vm.typeText("x");
    vm.setIdleAllowance(1.0);  // stop while the message is up
    EXPECT_THROW(askYesNo(display), ScriptExhausted);
    // With quietFlag set, the refusal shows its message on row 24, indented four columns, in
    // attribute 0x74.
    EXPECT_EQ(text(24, 1, 24), "    Y or n, please...   ");
    EXPECT_EQ(attr(24, 5), 0x74);
    EXPECT_EQ(text(12, 10, 27), "Start at book mark? <Y/n>  ");  // the question stays
}

// One scripted field: keys typed, field length, the expected text, cells and tone count, and the
// keys left unread in the buffer.
struct FieldCase {
    const char* what;
    std::string keys;
    int maxLen;
    std::string text;   // what the caller gets
    std::string shown;  // the field's cells afterwards
    std::size_t tones;
    std::string left;  // keys not taken by the field
};

// The field's expected cells: the typed text followed by shade cells up to maxLen; typed must not
// be longer than maxLen.
std::string cells(const std::string& typed, int maxLen) {
    return typed + std::string(static_cast<std::size_t>(maxLen) - typed.size(), kCell);
}

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.what;
}

class InputFieldTest : public PromptTest, public ::testing::WithParamInterface<FieldCase> {};

INSTANTIATE_TEST_SUITE_P(
    Keys, InputFieldTest,
    ::testing::Values(
        FieldCase{"full field ends without Enter", "123x", 3, "123", "123", 0, "x"},
        FieldCase{"corrected field ends when full", "ab\bcdx", 3, "acd", "acd", 0, "x"},
        FieldCase{"Enter", "ab\r", 5, "ab", cells("ab", 5), 0, ""},
        FieldCase{"Backspace", "abc\bd\r", 5, "abd", cells("abd", 5), 0, ""},
        FieldCase{"Backspace in an empty field", "\bz\r", 5, "z", cells("z", 5), 0, ""},
        FieldCase{"empty answer refused, field waits again", "ab\b\b\r" + kPause + "c\r", 5, "c",
                  cells("c", 5), 6, ""},
        FieldCase{"F1 and arrow refused", "a" + kF1 + kPause + kUp + kPause + "b\r", 5, "ab", cells("ab", 5),
                  12, ""},
        FieldCase{"control character refused", "\t" + kPause + "q\r", 5, "q", cells("q", 5), 6, ""},
        FieldCase{"a refused key drops what was typed after it", "a\tbc" + kPause + "d\r", 5, "ad",
                  cells("ad", 5), 6, ""},
        FieldCase{"less-than cancels", "ab<", 5, "", cells("ab", 5), 0, ""},
        FieldCase{"Esc cancels", "ab\x1b", 5, "", cells("ab", 5), 0, ""},
        FieldCase{"F2 cancels", "ab" + kF2 + "x", 5, "", cells("ab", 5), 0, "x"}));

TEST_P(InputFieldTest, Keys) {
    const FieldCase& c = GetParam();
    const int col = drawField(12, c.maxLen);
    script(vm, c.keys);
    std::string typed;
    inputField(display, typed, c.maxLen);

    EXPECT_EQ(typed, c.text);
    EXPECT_EQ(text(12, 10, 6), "Page: ");
    // The cell after the field is checked as a blank, so no key wrote past the field's end.
    EXPECT_EQ(text(12, col, c.maxLen + 1), c.shown + " ");
    EXPECT_EQ(attr(12, col), kField);
    EXPECT_EQ(vm.tones().size(), c.tones);
    // Every field ends with the cursor at row 24, column 1, hidden and in normal colours.
    expectCursor(24, 1);
    EXPECT_FALSE(vm.screen().cursorVisible());
    EXPECT_EQ(vm.screen().attribute(), kNormal);
    EXPECT_EQ(readKey(traps), c.left);
}

// keys leave the field waiting for another key; cursorOffset is where the cursor should then
// stand, counted from the field's first cell.
struct MidFieldCase {
    std::string keys;
    int cursorOffset;
    std::string text;
    std::string shown;
};

void PrintTo(const MidFieldCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.keys);
}

class InputFieldBackspaceTest : public PromptTest,
                                public ::testing::WithParamInterface<MidFieldCase> {};

INSTANTIATE_TEST_SUITE_P(Keys, InputFieldBackspaceTest,
                         ::testing::Values(MidFieldCase{"\b", 0, "", cells("", 5)},
                                           MidFieldCase{"a\b", 0, "", cells("", 5)},
                                           MidFieldCase{"ab\b", 1, "a", cells("a", 5)},
                                           MidFieldCase{"ab\b\b\b", 0, "", cells("", 5)}));

// Stops the field while it waits for the next key, to see the cursor and cells.
TEST_P(InputFieldBackspaceTest, RewritesTheCellAndStaysInTheField) {
    const MidFieldCase& c = GetParam();
    const int col = drawField(12, 5);
    script(vm, c.keys);
    std::string typed;
    EXPECT_THROW(inputField(display, typed, 5), ScriptExhausted);

    EXPECT_EQ(typed, c.text);
    EXPECT_EQ(text(12, col - 6, 11), "Page: " + c.shown);
    // The cell left of the field keeps the normal attribute, so no Backspace wrote over the label.
    EXPECT_EQ(attr(12, col - 1), kNormal);
    // The cell under the cursor has the field attribute because the Backspace rewrote it with the
    // shade.
    EXPECT_EQ(attr(12, col + c.cursorOffset), kField);  // written again by the Backspace
    expectCursor(12, col + c.cursorOffset);
}

struct QuietFieldCase {
    std::string keys;
    std::string message;
    std::string text;
};

void PrintTo(const QuietFieldCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.keys);
}

class InputFieldQuietTest : public PromptTest,
                            public ::testing::WithParamInterface<QuietFieldCase> {};

INSTANTIATE_TEST_SUITE_P(Keys, InputFieldQuietTest,
                         ::testing::Values(QuietFieldCase{"ab\b\b\r", "I need input...", ""},
                                           QuietFieldCase{"a" + kF1, "Can't use that key.", "a"},
                                           QuietFieldCase{"ab" + kUp, "Can't use that key.",
                                                          "ab"}));

TEST_P(InputFieldQuietTest, MessageOnTheBottomRowAndTextKept) {
    const QuietFieldCase& c = GetParam();
    display.quietFlag = true;
    const int col = drawField(12, 5);
    script(vm, c.keys);
    // One second of idling leaves the message on screen when the script runs out.
    vm.setIdleAllowance(1.0);  // stop while the message is up
    std::string typed;
    EXPECT_THROW(inputField(display, typed, 5), ScriptExhausted);

    std::string expected = "    " + c.message;
    // The message row is checked in full, padded with blanks to 80 columns.
    expected.resize(80, ' ');
    EXPECT_EQ(row(24), expected);
    EXPECT_EQ(attr(24, 5), 0x74);
    EXPECT_EQ(typed, c.text);
    // A refused key does not touch what was already typed, either in the text or in the cells.
    EXPECT_EQ(text(12, col, 5), cells(c.text, 5));
}

TEST_F(PromptTest, InputFieldHoldsTheClockUntilItEnds) {
    int ticks = 0;
    // A 60-second timer is due during the 61-second pause, before the field is even entered.
    onTimer(traps, 60, [&ticks] { ++ticks; });
    setTimer(traps, SourceState::On);
    drawField(12, 5);
    vm.pause(61);
    vm.typeText("a\r");
    std::string typed;
    inputField(display, typed, 5);
    EXPECT_EQ(typed, "a");
    // The overdue tick did not run inside the field; it runs at the next service of events.
    EXPECT_EQ(ticks, 0);
    serviceEvents(traps);
    EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace rtaf
