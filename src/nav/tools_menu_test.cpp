/*
 * Tests for the tools menu, split in two parts. The first part checks toolsMenuAnswer, the pure
 * sorting of keys. The second part drives showToolsMenu on a VirtualMachine fed with scripted
 * pauses and keys, over a reading view of a four-page book that the fixture writes into its
 * folder. Some tests set the idle allowance low and expect ScriptExhausted, which stops the menu
 * while it is still waiting or echoing so its screen can be read. The other tests let a closing or
 * choosing key finish the call, then compare the whole 25-row screen and the session flags with
 * their earlier state.
 */
#include "nav/tools_menu.h"

#include <gtest/gtest.h>

#include "book/book_file.h"
#include "book/data_files.h"
#include "book_builder.h"
#include "platform/key_codes.h"
#include "reader_fixture.h"
#include "reading/block_loading.h"
#include "reading/page_view.h"
#include "session/session.h"
#include "ui/colours.h"
#include "ui/output.h"

namespace rtaf {
namespace {

using Kind = ToolsMenuAnswer::Kind;
using testing::rstrip;

// An extended key arrives as two bytes: a zero, then the scan code. The last case below, a zero
// followed by '1', shows that this form never counts as a digit.
std::string extended(std::uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

TEST(ToolsMenuAnswer, TellsTheKeysApart) {
    struct Case {
        std::string key;
        Kind kind;
        int toolChoice;
    } cases[] = {
        {"1", Kind::Select, 1},  {"2", Kind::Select, 0},  {"3", Kind::Select, 3},
        {"4", Kind::Select, 4},  {"5", Kind::Select, 5},  {"6", Kind::Select, 6},
        {"R", Kind::Select, 2},  {"r", Kind::Select, 2},  {"\x1b", Kind::Close, 0},
        {extended(scan::kF2), Kind::Close, 0},
        {"<", Kind::Close, 0},  // only the last byte is looked at: '<' is 60, F2's scan code
        {extended(scan::kF3), Kind::Refuse, 0},
        {"7", Kind::Refuse, 0},  {"0", Kind::Refuse, 0},  {"s", Kind::Refuse, 0},
        {std::string{'\0', '1'}, Kind::Refuse, 0},  // an extended key is no digit
    };
    // For Close and Refuse only the kind is compared, because toolChoice is checked just for
    // selections.
    for (const Case& c : cases) {
        const ToolsMenuAnswer answer = toolsMenuAnswer(c.key);
        EXPECT_EQ(answer.kind, c.kind) << c.key;
        if (c.kind == Kind::Select) {
            EXPECT_EQ(answer.toolChoice, c.toolChoice) << c.key;
        }
    }
}

// Each test gets a folder that holds a book file named taftxt.dat, so initialiseSession and
// startReadingView have a book to open.
class ToolsMenuTest : public testing::ReaderTest {
protected:
    // Shows the menu; whatever it answers is dropped.
    static void showMenu(Session& s) {
        int choice = 0;
        // The result is dropped on purpose. Tests that need the choice call showToolsMenu
        // themselves.
        showToolsMenu(s, choice);
    }
    ToolsMenuTest() {
        testing::BookLayout layout;
        layout.pages = 4;
        folder.write("taftxt.dat", testing::buildBook(layout).bytes);
    }
    // A reading view like the one F2 is pressed in.
    static void startReading(Session& s) { testing::startReadingView(s); }
    // Rows are 1-based and the screen is 25 rows high. A whole-screen copy lets a test prove that
    // closing the menu restored every row.
    std::vector<std::string> screenRows() const {
        std::vector<std::string> rows;
        for (int r = 1; r <= 25; ++r) rows.push_back(row(r));
        return rows;
    }
};

// The menu is drawn twice, once in colour and once in mono. Only the attribute of the menu text at
// (10, 30) may differ between the two.
TEST_F(ToolsMenuTest, TheMenuStandsInItsBoxWithTheSelectionCursor) {
    for (bool mono : {false, true}) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        s.display.monoFlag = mono;
        startReading(s);
        machine.pause(1);
        machine.setIdleAllowance(0);
        // After one pause the script holds no key, and the idle allowance is zero, so the wait for
        // a key throws and leaves the menu on the screen.
        EXPECT_THROW(showMenu(s), ScriptExhausted);
        // Takes 1-based row and column numbers; the column becomes an index by subtracting one, so
        // (7, 33, 14) reads indexes 32 to 45.
        auto at = [&](int r, int c, std::size_t n) { return machine.row(r).substr(static_cast<std::size_t>(c - 1), n); };
        EXPECT_EQ(at(7, 33, 14), "\x11 TOOLS MENU \x10");
        EXPECT_EQ(at(9, 30, 20), "    * SEARCH *      ");
        EXPECT_EQ(at(10, 30, 20), "1. EXACT match      ");
        EXPECT_EQ(at(11, 30, 20), "2. ANY match        ");
        EXPECT_EQ(at(12, 30, 20), "    * GOTO *        ");
        EXPECT_EQ(at(13, 30, 20), "3. Chapter Number   ");
        EXPECT_EQ(at(14, 30, 20), "4. Page Number      ");
        EXPECT_EQ(at(15, 30, 20), "5. Chapter Name     ");
        EXPECT_EQ(at(16, 30, 20), "6. Word or Phrase   ");
        EXPECT_EQ(at(17, 30, 20), "R. Repeat Last #6   ");
        EXPECT_EQ(at(19, 30, 20), "Your Selection -\x10\xB0  ");
        // The frame: rows 5 to 20, columns 28 to 52.
        EXPECT_EQ(static_cast<std::uint8_t>(machine.row(5)[27]), 201);
        EXPECT_EQ(static_cast<std::uint8_t>(machine.row(20)[51]), 188);
        // Menu text in the field colours, the cursor blinking black on white.
        EXPECT_EQ(machine.attrAt(10, 30), mono ? 0x70 : 0x71);
        EXPECT_EQ(machine.attrAt(19, 47), 0xF0);
        // The cursor sits in column 47, which is 30 + 17: the 18th cell of the prompt row, just
        // after "Your Selection -" and one more cell.
        EXPECT_EQ(s.display.screen.cursorRow(), 19);
        EXPECT_EQ(s.display.screen.cursorCol(), 47);
    }
}

TEST_F(ToolsMenuTest, OtherKeysAreRefusedAndTheMenuKeepsWaiting) {
    // Each stroke is character, scan code, then a third field. F3 and Down have a zero character,
    // so they are extended keys; '7' and 'x' are plain keys outside the menu's set.
    const KeyStroke refused[] = {{0, scan::kF3, 0}, {'7', 8, 0}, {'x', 45, 0}, {0, scan::kDown, 0}};
    for (const KeyStroke& key : refused) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        s.display.quietFlag = true;
        startReading(s);
        machine.pause(1);
        machine.pressStroke(key);
        // A second pause after the refused key makes the script run out while the refusal message
        // is still on row 24.
        machine.pause(1);  // in the middle of the message
        machine.setIdleAllowance(0);
        EXPECT_THROW(showMenu(s), ScriptExhausted);
        // substr(4, 14) covers columns 5 to 18. The menu still on row 10 shows that the refusal
        // did not close it.
        EXPECT_EQ(machine.row(24).substr(4, 14), " 1 to 6, or R ");
        EXPECT_EQ(machine.row(10).substr(29, 20), "1. EXACT match      ");
    }
}

// Uses the fixture's session for every key. Because each close restores the screen, the same
// 'before' copy serves all three keys.
TEST_F(ToolsMenuTest, ClosingGivesBackTheCoveredTextAndChangesNothingElse) {
    startReading(session);
    const auto before = screenRows();
    // An Esc, F2, and a plain '<' are each expected to close the menu the same way.
    const KeyStroke closing[] = {{chr::kEsc, scan::kEsc, 0}, {0, scan::kF2, 0}, {'<', 51, 0}};
    for (const KeyStroke& key : closing) {
        // Reset before each key, so a true value after the call can only come from that call.
        session.view.reloadBlock = false;
        vm.pause(1);
        vm.pressStroke(key);
        showMenu(session);
        EXPECT_EQ(screenRows(), before);
        EXPECT_FALSE(session.view.reloadBlock);
        EXPECT_FALSE(session.display.redrawPage);
        EXPECT_EQ(session.view.jumpOffset, 0);
    }
}

TEST_F(ToolsMenuTest, TheChoiceIsEchoedForHalfASecond) {
    struct Case {
        std::uint8_t key;
        char echo;
    } cases[] = {{'r', 'r'}, {'R', 'R'}, {'4', '4'}, {chr::kEsc, ' '}};
    for (const Case& c : cases) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        startReading(s);
        machine.pause(1);
        machine.pressKey(c.key);
        // An allowance of 0.3 is shorter than the half-second echo, so the script runs out while
        // the echo still shows in column 47, index 46.
        machine.setIdleAllowance(0.3);
        EXPECT_THROW(showMenu(s), ScriptExhausted);
        EXPECT_EQ(machine.row(19)[46], c.echo);
        EXPECT_EQ(machine.attrAt(19, 47), 0x31);  // blue on cyan
    }
    // A key pressed meanwhile ends the pause, and asks for a redraw.
    startReading(session);
    vm.pause(1);
    // A second key is queued behind the Esc. It has to cut the echo short, and the empty script
    // afterwards shows that this key was read.
    vm.pressKey(chr::kEsc);
    vm.pressKey('x');
    showMenu(session);
    EXPECT_TRUE(session.display.redrawPage);
    EXPECT_TRUE(vm.scriptEmpty());
}

TEST_F(ToolsMenuTest, ASelectionClosesTheMenuAndHandsBackTheChoice) {
    struct Case {
        std::uint8_t key;
        int toolChoice;
    } cases[] = {{'1', 1}, {'2', 0}, {'3', 3}, {'4', 4}, {'5', 5}, {'6', 6}, {'R', 2}};
    for (const Case& c : cases) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        startReading(s);
        const auto before = [&] {
            std::vector<std::string> rows;
            for (int r = 1; r <= 25; ++r) rows.push_back(machine.row(r));
            return rows;
        }();
        machine.pause(1);
        machine.pressKey(c.key);
        // Starts at -1, so a result of 0 for '2' proves that the call wrote the choice.
        int choice = -1;
        EXPECT_TRUE(showToolsMenu(s, choice)) << c.key;
        EXPECT_EQ(choice, c.toolChoice) << c.key;
        // A selection also gives back the covered text before it returns, so the caller starts
        // from an unchanged screen.
        for (int r = 1; r <= 25; ++r) EXPECT_EQ(machine.row(r), before[static_cast<std::size_t>(r - 1)]) << r;
    }
}

}  // namespace
}  // namespace rtaf
