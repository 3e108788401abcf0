/*
 * Tests the help and info viewer. The top-index rules are checked as plain functions; the rest is
 * checked by scripting keys against a real session over files written to a test folder. With an
 * idle allowance of 0, showViewer throws ScriptExhausted as soon as its keys run out. view()
 * swallows that throw, so the box can be inspected while it is still open. A viewer that returns
 * normally has closed, which is how ClosingKeysDependOnTheText tells closing keys from refused
 * ones.
 */
#include "viewer/viewer.h"

#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "reader_fixture.h"
#include "ui/colours.h"
#include "ui/output.h"

namespace rtaf {
namespace {

using testing::rstrip;

TEST(ViewerPaging, TopIndexRules) {
    struct Case {
        const char* what;
        int (*step)(int, int);
        int top, last, expected;
    } cases[] = {
        {"PgDn far from the end", viewerPageDown, 0, 24, 10},
        {"PgDn near the end keeps ten lines before the last", viewerPageDown, 10, 24, 14},
        {"PgDn in a short text", viewerPageDown, 0, 4, 0},
        {"Down", viewerDown, 14, 24, 15},
        {"Down past the end starts again", viewerDown, 24, 24, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.step(c.top, c.last), c.expected) << c.what;
    EXPECT_EQ(viewerUp(1), 0);
    EXPECT_EQ(viewerUp(5), 4);
    // Up and PgUp stop at 0: viewerPageUp(10) is 0, not a negative index.
    EXPECT_EQ(viewerPageUp(10), 0);
    EXPECT_EQ(viewerPageUp(15), 5);
}

class ViewerTest : public testing::ReaderTest {
protected:
    // Numbered page rows under the box let a test check what the viewer restores.
    ViewerTest() {
        setNormalColours(session.display);
        restoreWindow(session.display);
        for (int r = 2; r <= 24; ++r) printAt(session.display, "page row " + std::to_string(r), r, 1);
    }
    void writeLines(const std::string& name, int count, const std::string& prefix = "line ") {
        std::string text;
        // Lines end in CR LF; the LF after each CR belongs to the line end.
        for (int i = 0; i < count; ++i) text += prefix + std::to_string(i) + "\r\n";
        folder.write(name, text);
    }
    // Opens the viewer; the script must end with a key that closes it.
    void view(int key) {
        try {
            showViewer(session, key);
        } catch (const ScriptExhausted&) {
        }
    }
    // The window's ten rows start at row 8, column 26, 29 characters wide; trailing blanks are
    // stripped.
    std::string shownLine(int i) const { return rstrip(text(8 + i, 26, 29)); }
};

TEST_F(ViewerTest, PagesThroughTheHelpTextAndRestoresThePage) {
    writeLines("tafhelp.txt", 25);
    vm.pressExtended(scan::kPgDn);
    vm.pressExtended(scan::kPgDn);
    vm.setIdleAllowance(0);
    view(1);
    EXPECT_NE(row(6).find("HELP"), std::string::npos);
    EXPECT_EQ(shownLine(0), "line 14");
    EXPECT_EQ(shownLine(9), "line 23");
    EXPECT_EQ(attr(8, 26), 0x71);  // blue on white

    // A second session checks the restore, which the first cannot reach because its viewer stays
    // open.
    VirtualMachine vm2;
    Session s2(vm2, folder.path());
    initialiseSession(s2);
    setNormalColours(s2.display);
    restoreWindow(s2.display);
    printAt(s2.display, "page row 8", 8, 1);
    vm2.pressKey(chr::kEsc);
    showViewer(s2, 1);
    EXPECT_EQ(rstrip(vm2.row(8)), "page row 8");
    // The restored row is back in the normal attribute 0x30.
    EXPECT_EQ(vm2.attrAt(8, 30), 0x30);
}

TEST_F(ViewerTest, ClosingKeysDependOnTheText) {
    writeLines("tafhelp.txt", 3);
    writeLines("tafinfo.txt", 3);
    struct Case {
        int viewer;
        KeyStroke key;
        bool closes;
    } cases[] = {
        {1, {0, scan::kF1, 0}, true},  {1, {';', 39, 0}, true},   {1, {0, scan::kF6, 0}, false},
        {6, {0, scan::kF6, 0}, true},  {6, {'@', 3, 0}, true},    {6, {0, scan::kF1, 0}, false},
        {1, {chr::kEsc, 1, 0}, true},  {6, {'x', 45, 0}, false},
    };
    for (const auto& c : cases) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        machine.pressStroke(c.key);
        machine.setIdleAllowance(0);
        bool closed = true;
        try {
            showViewer(s, c.viewer);
        } catch (const ScriptExhausted&) {
            closed = false;
        }
        // A refused key makes showViewer wait again, so it runs out of script and throws instead
        // of returning.
        EXPECT_EQ(closed, c.closes) << "viewer " << c.viewer << " key " << int(c.key.ch) << "/" << int(c.key.scan);
        // A wrong key is answered with tones.
        EXPECT_EQ(machine.tones().empty(), c.closes);
    }
}

TEST_F(ViewerTest, LongMissingAndRaggedTexts) {
    // More lines than the viewer holds: the first 106 are there to page through.
    writeLines("tafhelp.txt", 150);
    for (int i = 0; i < 20; ++i) vm.pressExtended(scan::kPgDn);
    vm.setIdleAllowance(0);
    view(1);
    EXPECT_EQ(shownLine(9), "line 104");

    // A missing info file says so in the box.
    VirtualMachine machine;
    Session s(machine, folder.path());
    initialiseSession(s);
    machine.setIdleAllowance(0);
    try {
        showViewer(s, 6);
    } catch (const ScriptExhausted&) {
    }
    // The message is the second line, shown on row 9, after an empty first line.
    EXPECT_NE(machine.row(9).find("tafinfo.txt is missing."), std::string::npos);

    // A short line after a long one leaves nothing of the long one behind, and
    // no line runs over the frame.
    folder.write("tafhelp.txt", std::string(40, 'w') + "\r\nshort\r\n");
    VirtualMachine m3;
    Session s3(m3, folder.path());
    initialiseSession(s3);
    // Space moves the top down one line, so "short" replaces the 40-character line on row 8.
    m3.pressKey(' ');
    m3.setIdleAllowance(0);
    try {
        showViewer(s3, 1);
    } catch (const ScriptExhausted&) {
    }
    // Columns 26 to 55: the 29 text columns padded with blanks, then the frame's border character,
    // untouched.
    EXPECT_EQ(m3.row(8).substr(25, 30), "short" + std::string(24, ' ') + "\xBA");
}

}  // namespace
}  // namespace rtaf
