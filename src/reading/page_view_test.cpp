#include "reading/page_view.h"

#include <gtest/gtest.h>

#include "book/book.h"
#include "book/book_file.h"
#include "book/data_files.h"
#include "book_builder.h"
#include "platform/key_codes.h"
#include "reader_fixture.h"
#include "reading/block_loading.h"
#include "reading/paging.h"
#include "ui/colours.h"
#include "ui/display.h"
#include "ui/output.h"

namespace rtaf {
namespace {

using testing::Book;
using testing::BookLayout;
using testing::buildBook;
using testing::rstrip;

class PageViewTest : public testing::ReaderTest {
protected:
    // Opens `book` and draws the first display as the opening sequence does.
    void startReading(const Book& book) {
        folder.write("taftxt.dat", book.bytes);
        testing::startReadingView(session);
    }
    // The window's rows, top to bottom, without trailing blanks.
    std::vector<std::string> windowRows() const {
        std::vector<std::string> rows;
        for (int r = kWindowTop; r <= session.display.windowBottom; ++r) rows.push_back(rstrip(row(r)));
        return rows;
    }
    std::vector<std::string> expectedWindow(const Book& book, int firstLine) const {
        std::vector<std::string> rows;
        for (int k = firstLine; k < firstLine + session.display.windowBottom - 1; ++k)
            rows.push_back(book.shownLines[static_cast<std::size_t>(k - 1)]);
        return rows;
    }
};

TEST_F(PageViewTest, FirstDisplayShowsLinesFourToTwentySix) {
    const Book book = buildBook({});
    startReading(book);
    EXPECT_EQ(windowRows(), expectedWindow(book, 4));
    EXPECT_EQ(session.view.nextLine, 27);
    EXPECT_EQ(session.view.positionOffset, session.book.blockOffset + session.book.lineIndex[27]);
    EXPECT_FALSE(session.view.movingBack);
}

TEST_F(PageViewTest, SpaceThenUpFollowTheWindowEdges) {
    const Book book = buildBook({});
    startReading(book);
    forwardStep(session, 1);
    EXPECT_EQ(windowRows(), expectedWindow(book, 5));
    backwardStep(session, 1);  // nextLine 28 -> 4: line 4 comes back on the top row
    EXPECT_EQ(windowRows(), expectedWindow(book, 4));
    EXPECT_EQ(session.view.nextLine, 3);
    // After a backward move the reading position names the top line.
    EXPECT_EQ(session.view.positionOffset, session.book.blockOffset + session.book.lineIndex[4]);
}

TEST_F(PageViewTest, PagingForwardShowsEveryLineOnceAcrossBlocksAndStopsAtTheEnd) {
    const Book book = buildBook(testing::pagesOnly(40));  // several 20000-byte blocks
    startReading(book);
    int shown = 26;
    while (shown < static_cast<int>(book.shownLines.size())) {
        forwardStep(session, 1);
        ++shown;
        ASSERT_EQ(rstrip(row(24)), book.shownLines[static_cast<std::size_t>(shown - 1)]) << "line " << shown;
    }
    // At the end of the book further keys draw nothing and nothing breaks.
    const auto before = windowRows();
    forwardStep(session, 1);
    forwardStep(session, 23);
    forwardPage(session);
    EXPECT_EQ(windowRows(), before);
}

TEST_F(PageViewTest, PgDnAndPgUpMoveWholeWindowsBothWays) {
    const Book book = buildBook(testing::pagesOnly(30));
    startReading(book);
    int top = 4;
    const int lines = static_cast<int>(book.shownLines.size());
    while (top + 23 + 22 <= lines) {
        forwardStep(session, 23);
        top += 23;
        ASSERT_EQ(windowRows(), expectedWindow(book, top)) << "top " << top;
    }
    while (top - 23 >= 1) {
        backwardStep(session, 23);
        top -= 23;
        ASSERT_EQ(windowRows(), expectedWindow(book, top)) << "top " << top;
    }
}

TEST_F(PageViewTest, PagingBackFromAJumpEndsAtTheStartOfTheText) {
    const Book book = buildBook(testing::pagesOnly(30));
    folder.write("taftxt.dat", book.bytes);
    openBookFile(session.book, session.dataFile(kBookFileName));
    restoreWindow(session.display);
    // Jump into the middle of the book, to a line that starts mid-block.
    // The block starts with the line end before line 1000, so line 1000 is its line 1.
    const auto target = book.bytes.find("L01000 ");
    session.view.jumpOffset = static_cast<std::int32_t>(target - 1);
    session.view.reloadBlock = true;
    loadBlock(session);
    session.view.linesToDraw = 23;
    showForward(session);  // lines 1000..1022 on screen
    ASSERT_EQ(rstrip(row(2)), book.shownLines[999]);
    // Right after a jump the window starts at the block's first line: Up is
    // ignored until a line has gone by.
    backwardStep(session, 1);
    ASSERT_EQ(rstrip(row(2)), book.shownLines[999]);
    forwardStep(session, 1);
    int top = 1001;
    while (top > 1) {
        backwardStep(session, 1);
        --top;
        ASSERT_EQ(rstrip(row(2)), book.shownLines[static_cast<std::size_t>(top - 1)]) << top;
    }
    // The top of the text: further steps change nothing.
    backwardStep(session, 23);
    EXPECT_EQ(rstrip(row(2)), book.shownLines[0]);
    EXPECT_EQ(rstrip(row(3)), book.shownLines[1]);
    EXPECT_EQ(session.book.blockOffset, kTextStart);
}

TEST_F(PageViewTest, HeaderFollowsPageMarksAndChapterMarks) {
    BookLayout layout;
    layout.pages = 4;
    layout.chapters = {{10, 1}, {70, 2}};
    layout.titles = {{1, "THE BINDER'S APPRENTICE"}, {2, "A LETTER UNDER WAX"}};
    const Book book = buildBook(layout);
    startReading(book);
    EXPECT_EQ(rstrip(text(1, 24, 35)).find("THE BINDER'S APPRENTICE") != std::string::npos, true);
    EXPECT_EQ(text(1, 56, 3), " 1 ");
    // Forward to the page-mark line of page 1 (line 60): it shows page 2, line 60.
    while (session.view.nextLine < 61 && rstrip(row(24)) != book.shownLines[59]) forwardStep(session, 1);
    EXPECT_EQ(text(1, 60, 10), " 2    60  ");
    forwardStep(session, 1);
    EXPECT_EQ(text(1, 60, 10), " 2    1   ");
    while (rstrip(row(24)) != book.shownLines[69]) forwardStep(session, 1);
    EXPECT_NE(row(1).find("A LETTER UNDER WAX"), std::string::npos);
    EXPECT_EQ(text(1, 56, 2), " 2");
    // Going back over the chapter mark of chapter 2 (at the top edge) puts chapter 1 back.
    while (rstrip(row(24)) != book.shownLines[99]) forwardStep(session, 1);
    for (int i = 0; i < 10; ++i) backwardStep(session, 1);
    ASSERT_EQ(rstrip(row(2)), book.shownLines[67]);
    EXPECT_NE(row(1).find("THE BINDER'S APPRENTICE"), std::string::npos);
    EXPECT_EQ(text(1, 56, 2), " 1");
}

TEST_F(PageViewTest, HandMadeBlocksAtTheEdges) {
    // A last line without a line end is still shown; an over-long line is cut
    // at the window's edge; a byte that names no chapter is skipped.
    BookLayout layout;
    layout.pages = 1;
    layout.tail = "last words" + std::string(1, static_cast<char>(200)) + std::string(100, 'z');
    const Book book = buildBook(layout);
    startReading(book);
    for (int i = 0; i < 40; ++i) forwardStep(session, 1);
    EXPECT_EQ(row(24), "last words" + std::string(70, 'z'));
    EXPECT_EQ(rstrip(row(23)), book.shownLines[59]);
    EXPECT_EQ(session.view.chapterNumber, 0);
}

TEST_F(PageViewTest, BlockWithMoreLineEndsThanTheIndexHoldsKeepsWorking) {
    std::string bytes = buildBook(testing::pagesOnly(0)).bytes;
    for (int i = 1; i <= 3000; ++i) bytes += 's' + std::to_string(i) + "\r\n";
    folder.write("taftxt.dat", bytes);
    openBookFile(session.book, session.dataFile(kBookFileName));
    restoreWindow(session.display);
    session.view.linesToDraw = 26;
    loadBlock(session);
    EXPECT_LE(session.book.lineCount, 800);
    showForward(session);
    for (int i = 27; i <= 2990; ++i) {
        forwardStep(session, 1);
        ASSERT_EQ(rstrip(row(24)), 's' + std::to_string(i));
    }
}

}  // namespace
}  // namespace rtaf
