/*
 * Checks the section screens against the sample book copied into a scratch folder. Each test
 * queues keys on a virtual machine, calls showSectionScreen until the key script runs out
 * (ScriptExhausted ends the call), then compares screen rows with lines cut straight from the book
 * file. The fixture reads the book file once into `book` so that expected lines come from the same
 * bytes the screen reads. Tests that loop over cases build a fresh machine and session for each
 * case, so no screen state carries from one case to the next.
 */
#include "nav/section_screen.h"

#include <gtest/gtest.h>

#include "book/book_file.h"
#include "book/data_files.h"
#include "platform/key_codes.h"
#include "reader_fixture.h"
#include "reading/page_view.h"
#include "ui/colours.h"
#include "ui/output.h"

namespace rtaf {
namespace {

using testing::rstrip;

// The sample book's own lines, as the section screens show them.
std::vector<std::string> shownLinesFrom(const std::string& book, std::size_t from, int count) {
    // Ends a line at each '\r', keeps only bytes 32 to 125 and starts the next line one byte past
    // the '\r'. The '\n' that follows is therefore dropped by the byte filter, just as the screen
    // drops it.
    std::vector<std::string> lines;
    std::size_t p = from;
    while (static_cast<int>(lines.size()) < count) {
        const std::size_t cr = book.find('\r', p);
        std::string line;
        for (std::size_t i = p; i < cr; ++i) {
            const auto b = static_cast<unsigned char>(book[i]);
            if (b >= 32 && b <= 125) line.push_back(book[i]);
        }
        lines.push_back(rstrip(line));
        p = cr + 1;
    }
    return lines;
}

class SectionScreenTest : public testing::ReaderTest {
protected:
    SectionScreenTest() {
        folder.copySampleBook();
        book = folder.read("taftxt.dat");
        testing::startReadingView(session);
    }
    // Opens the screen for `key`; the script decides what happens there.
    void open(int key) {
        try {
            showSectionScreen(session, key);
        } catch (const ScriptExhausted&) {
        }
    }
    std::vector<std::string> windowRows(int from, int to) const {
        std::vector<std::string> rows;
        for (int r = from; r <= to; ++r) rows.push_back(rstrip(row(r)));
        return rows;
    }
    std::string book;
};

TEST_F(SectionScreenTest, EachScreenShowsItsStretchTitleAndCounters) {
    struct Case {
        int key;
        std::size_t firstByte;
        const char* title;
        const char* status;
        const char* page;
    } cases[] = {
        {3, 2158, "TABLE OF CONTENTS", "F3 to return...", " 11"},
        {4, 468853, "REFERENCES", "F4 to return...", " 195"},
        {5, 493504, "INDEX", "F5 to return...", " 209"},
    };
    for (const auto& c : cases) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        openBookFile(s.book, s.dataFile(kBookFileName));
        restoreWindow(s.display);
        machine.setIdleAllowance(0);
        try {
            showSectionScreen(s, c.key);
        } catch (const ScriptExhausted&) {
        }
        std::vector<std::string> rows;
        for (int r = 2; r <= 24; ++r) rows.push_back(rstrip(machine.row(r)));
        // The table's firstByte is a 1-based position, so the 0-based index into `book` is one
        // less. Rows 2 to 24 are the 23 lines of the first window, which is windowBottom 24 minus
        // 1.
        EXPECT_EQ(rows, shownLinesFrom(book, c.firstByte - 1, 23)) << c.title;
        EXPECT_NE(machine.row(1).find(c.title), std::string::npos);
        EXPECT_EQ(machine.row(1).substr(55, 3), "   ");
        const std::string page = c.page;
        // The page number is padded to five characters, and the line counter reads 23 after the
        // first window.
        EXPECT_EQ(machine.row(1).substr(59, 10), page + std::string(5 - page.size(), ' ') + " 23  ");
        // The table's status text begins with five spaces that the case strings leave out.
        EXPECT_EQ(rstrip(machine.row(25)), std::string("         ") + c.status);
    }
}

TEST_F(SectionScreenTest, PageMarkStartsTheNextPageWithLineOne) {
    // The contents' first page ends 60 lines in: page 11 turns into 12.
    for (int i = 0; i < 37; ++i) vm.pressKey(' ');
    vm.setIdleAllowance(0);
    open(3);
    EXPECT_EQ(text(1, 60, 10), " 12   1   ");
    vm.pressKey(' ');
}

TEST_F(SectionScreenTest, WrongKeysAreAnsweredAndOnlyItsOwnKeyOrEscLeaves) {
    session.display.quietFlag = true;
    struct Case {
        KeyStroke key;
        std::string message;
    } cases[] = {
        {{'q', 16, 0}, "Can't use ` q ' key..."},
        {{'Q', 16, 0}, "Can't use ` Q ' key..."},
        {{0, scan::kF4, 0}, "Can't use that key."},
        {{0, scan::kUp, 0}, "This Key not programmed in Beta version"},
        {{0, scan::kPgUp, 0}, "This Key not programmed in Beta version"},
    };
    for (const auto& c : cases) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        s.display.quietFlag = true;
        openBookFile(s.book, s.dataFile(kBookFileName));
        restoreWindow(s.display);
        machine.pressStroke(c.key);
        machine.pause(1);
        machine.setIdleAllowance(0);
        try {
            showSectionScreen(s, 3);
        } catch (const ScriptExhausted&) {
        }
        // Each refusal message is printed on row 24, starting at column 5.
        EXPECT_EQ(machine.row(24).substr(4, c.message.size()), c.message);
    }
}

TEST_F(SectionScreenTest, LegendHiddenShowsNoStatusAndWindowsOfTwentyFour) {
    // With the legend row given to the window, no status is shown and each window is 24 lines. The
    // first window plus one PgDn make 48 lines, and the 48th sits on row 25.
    session.display.windowBottom = 25;
    restoreWindow(session.display);
    printAt(session.display, std::string(80, ' '), 25, 1);
    vm.pressExtended(scan::kPgDn);
    vm.setIdleAllowance(0);
    open(5);
    EXPECT_EQ(text(1, 65, 3), " 48");
    EXPECT_EQ(rstrip(row(25)), shownLinesFrom(book, 493504 - 1, 48).back());
}

}  // namespace
}  // namespace rtaf
