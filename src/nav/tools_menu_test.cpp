#include "nav/tools_menu.h"

#include <gtest/gtest.h>

#include "book_builder.h"
#include "platform/key_codes.h"
#include "reader_fixture.h"
#include "screen/colours.h"
#include "screen/output.h"
#include "session/session.h"
#include "text/book_file.h"
#include "text/page_view.h"

namespace rtaf {
namespace {

using Kind = ToolsMenuAnswer::Kind;
using testing::rstrip;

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
    for (const Case& c : cases) {
        const ToolsMenuAnswer answer = toolsMenuAnswer(c.key);
        EXPECT_EQ(answer.kind, c.kind) << c.key;
        if (c.kind == Kind::Select) {
            EXPECT_EQ(answer.toolChoice, c.toolChoice) << c.key;
        }
    }
}

class ToolsMenuTest : public testing::ReaderTest {
protected:
    ToolsMenuTest() {
        testing::BookLayout layout;
        layout.pages = 4;
        folder.write("taftxt.dat", testing::buildBook(layout).bytes);
    }
    // A reading view like the one F2 is pressed in.
    void startReading(Session& s) {
        openBookFile(s);
        setNormalColours(s);
        restoreWindow(s);
        s.linesToDraw = 26;
        loadBlock(s);
        showForward(s);
    }
    std::vector<std::string> screenRows() const {
        std::vector<std::string> rows;
        for (int r = 1; r <= 25; ++r) rows.push_back(row(r));
        return rows;
    }
};

TEST_F(ToolsMenuTest, TheMenuStandsInItsBoxWithTheSelectionCursor) {
    for (bool mono : {false, true}) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        s.monoFlag = mono;
        startReading(s);
        machine.pause(1);
        machine.setIdleAllowance(0);
        EXPECT_THROW(showToolsMenu(s), ScriptExhausted);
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
        EXPECT_EQ(s.screen.cursorRow(), 19);
        EXPECT_EQ(s.screen.cursorCol(), 47);
    }
}

TEST_F(ToolsMenuTest, OtherKeysAreRefusedAndTheMenuKeepsWaiting) {
    const KeyStroke refused[] = {{0, scan::kF3, 0}, {'7', 8, 0}, {'x', 45, 0}, {0, scan::kDown, 0}};
    for (const KeyStroke& key : refused) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        s.quietFlag = true;
        startReading(s);
        machine.pause(1);
        machine.pressStroke(key);
        machine.pause(1);  // in the middle of the message
        machine.setIdleAllowance(0);
        EXPECT_THROW(showToolsMenu(s), ScriptExhausted);
        EXPECT_EQ(machine.row(24).substr(4, 14), " 1 to 6, or R ");
        EXPECT_EQ(machine.row(10).substr(29, 20), "1. EXACT match      ");
    }
}

TEST_F(ToolsMenuTest, ClosingGivesBackTheCoveredTextAndChangesNothingElse) {
    startReading(session);
    const auto before = screenRows();
    const KeyStroke closing[] = {{chr::kEsc, scan::kEsc, 0}, {0, scan::kF2, 0}, {'<', 51, 0}};
    for (const KeyStroke& key : closing) {
        session.reloadBlock = false;
        vm.pause(1);
        vm.pressStroke(key);
        showToolsMenu(session);
        EXPECT_EQ(screenRows(), before);
        EXPECT_FALSE(session.reloadBlock);
        EXPECT_FALSE(session.redrawPage);
        EXPECT_EQ(session.jumpOffset, 0);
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
        machine.setIdleAllowance(0.3);
        EXPECT_THROW(showToolsMenu(s), ScriptExhausted);
        EXPECT_EQ(machine.row(19)[46], c.echo);
        EXPECT_EQ(machine.attrAt(19, 47), 0x31);  // blue on cyan
    }
    // A key pressed meanwhile ends the pause, and asks for a redraw.
    startReading(session);
    vm.pause(1);
    vm.pressKey(chr::kEsc);
    vm.pressKey('x');
    showToolsMenu(session);
    EXPECT_TRUE(session.redrawPage);
    EXPECT_TRUE(vm.scriptEmpty());
}

TEST_F(ToolsMenuTest, EachSelectionRunsItsOperationAfterTheMenuHasGone) {
    struct Case {
        std::uint8_t key;
        const char* header;
    } cases[] = {
        {'1', "EXACT MATCH SEARCH"}, {'2', "ANY MATCH SEARCH"},    {'3', "GO TO CHAPTER NUMBER"},
        {'4', "GO TO PAGE NUMBER"},  {'5', "GO TO CHAPTER NAME"},  {'6', "GOTO WORD OR PHRASE"},
    };
    for (const Case& c : cases) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        startReading(s);
        const std::string menuArea = machine.row(10);
        machine.pause(1);
        machine.pressKey(c.key);
        machine.pause(1);
        machine.setIdleAllowance(0);
        // Stop while the operation waits for the reader's first answer.
        EXPECT_THROW(showToolsMenu(s), ScriptExhausted) << c.header;
        EXPECT_NE(machine.row(1).find(c.header), std::string::npos) << c.header;
        // The menu's box is gone: only the operation's box (rows 11 to 14) is up.
        EXPECT_EQ(machine.row(10), menuArea) << c.header;
    }
    // R with nothing to repeat says so in its box and ends.
    startReading(session);
    vm.pause(1);
    vm.pressKey('R');
    vm.pause(1);
    vm.setIdleAllowance(0.2);
    EXPECT_THROW(showToolsMenu(session), ScriptExhausted);
    EXPECT_EQ(text(13, 25, 27), "Nothing to search for...   ");
}

}  // namespace
}  // namespace rtaf
