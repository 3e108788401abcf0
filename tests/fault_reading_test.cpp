// The reading view when the book or the bookmark is out of the ordinary.
#include <gtest/gtest.h>

#include <optional>

#include "app/reader.h"
#include "book/data_files.h"
#include "book_builder.h"
#include "bookmarks/bookmark_file.h"
#include "platform/key_codes.h"
#include "reader_fixture.h"
#include "reading/page_view.h"

namespace rtaf {
namespace {

using testing::rstrip;

class FaultReadingTest : public testing::ReaderTest {
  protected:
    std::optional<ProgramEnd> run() {
        try {
            return runReader(session);
        } catch (const ScriptExhausted&) {
            return std::nullopt;
        }
    }
};

// The first page scrolls in from the bottom of the window. A book whose text
// has fewer lines than the window, or a bookmark near the end of the book,
// draws fewer lines than there are rows: the rows above them are empty, not
// what the title screen left there.
TEST_F(FaultReadingTest, AFirstPageShorterThanTheWindowLeavesNoTitleShowing) {
    folder.copySampleBook();  // a title of 25 lines, frame and all
    const testing::Book book = testing::buildBook(testing::pagesOnly(3));
    const auto size = static_cast<long long>(book.bytes.size());
    // Up to the line end of the second line of the text.
    const std::size_t secondLineEnd = book.bytes.find('\r', book.bytes.find('\r', 19080) + 1);
    struct Case {
        const char* name;
        std::string bookBytes;
        std::string bookmark;
        int linesShown;
    } cases[] = {
        {"a bookmark 200 bytes before the end", book.bytes,
         encodeBookmark({"Sample", " 1", " 3", " 50", std::to_string(size - 200)}), 4},
        {"a book with two lines of text", book.bytes.substr(0, secondLineEnd + 1), "", 2},
        {"a book with no text", book.bytes.substr(0, 19080 + 1), "", 0},
    };
    for (const Case& c : cases) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        folder.write("taftxt.dat", c.bookBytes);
        folder.write(kBookmarkFileName, c.bookmark);
        machine.setCommandTail("Sample");
        machine.pause(1);
        machine.pressKey('x');
        machine.pause(2);
        if (!c.bookmark.empty()) machine.pressKey('y');
        machine.pause(1);
        try {
            runReader(s);
        } catch (const ScriptExhausted&) {
        }
        const int firstLine = 25 - c.linesShown;
        for (int r = 2; r < firstLine; ++r)
            EXPECT_EQ(rstrip(machine.row(r)), "") << c.name << ", row " << r;
        for (int r = firstLine; r <= 24; ++r)
            EXPECT_NE(rstrip(machine.row(r)), "") << c.name << ", row " << r;
        EXPECT_EQ(machine.row(1).substr(4, 15), "THE AMBER FOLIO") << c.name;
    }
}

// A line too long to share a text block with the line before it, or longer
// than a whole block, is shown cut at the window's edge, and paging forward
// and back goes on past it as past any short line.
TEST_F(FaultReadingTest, PagingGoesOnPastALineLongerThanATextBlock) {
    const testing::Book book = testing::buildBook(testing::pagesOnly(3));
    std::size_t at = 19079;  // the line end at the start of the text
    for (int line = 0; line < 30; ++line) at = book.bytes.find('\r', at + 1);
    // Rows 2-24 after each of several steps of ten lines forward, then back,
    // then forward again, with line 31 of the text `length` bytes long.
    const auto screens = [&](std::size_t length) {
        std::string bytes = book.bytes;
        bytes.insert(at + 1, "LONG" + std::string(length, 'x') + "\r");
        folder.write("taftxt.dat", bytes);
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        testing::startReadingView(s);
        std::vector<std::string> rows;
        const auto note = [&] {
            for (int r = 2; r <= 24; ++r) {
                const std::string shown = rstrip(machine.row(r));
                rows.push_back(shown.rfind("LONG", 0) == 0 ? "LONG" : shown);
            }
        };
        note();
        for (int step = 0; step < 16; ++step) {
            s.view.linesToDraw = 10;
            if (step < 4 || step >= 10) {
                showForward(s);
            } else {
                showBackward(s);
            }
            note();
        }
        return rows;
    };
    const std::vector<std::string> asAShortLine = screens(10);
    // 66 lines drawn: the last is the book's line 65 after the inserted one.
    ASSERT_EQ(asAShortLine[4 * 23 + 22], rstrip(book.shownLines[64]));
    for (const std::size_t length : {19990u, 25000u, 45000u}) {
        EXPECT_EQ(screens(length), asAShortLine) << length << " bytes";
    }
}

}  // namespace
}  // namespace rtaf
