#include "app/main_loop.h"

#include <gtest/gtest.h>

#include "book/book_file.h"
#include "book_builder.h"
#include "reader_fixture.h"
#include "reading/page_view.h"
#include "reading/paging.h"
#include "ui/colours.h"
#include "ui/output.h"

namespace rtaf {
namespace {

using testing::rstrip;

class MainLoopTest : public testing::ReaderTest {
protected:
    MainLoopTest() {
        folder.write("taftxt.dat", testing::buildBook(testing::pagesOnly(10)).bytes);
        testing::startReadingView(session);
    }
};

TEST_F(MainLoopTest, HomeAndEndMoveByAtMostOnePrintedPage) {
    for (int i = 0; i < 3; ++i) forwardStep(session, 23);  // nextLine 96
    for (int i = 0; i < 4; ++i) forwardStep(session, 1);   // nextLine 100
    ASSERT_EQ(session.view.nextLine, 100);
    backwardPage(session);
    EXPECT_EQ(session.view.nextLine, 16);  // 100 - 24, then 60 lines back
    EXPECT_TRUE(session.view.movingBack);
    // From nextLine 40 moving forward, Home goes back 16 lines.
    forwardPage(session);  // 16 + 24 = 40, then 60 forward
    EXPECT_EQ(session.view.nextLine, 100);
    VirtualMachine vm2;
    Session s(vm2, folder.path());
    initialiseSession(s);
    testing::startReadingView(s);
    for (int i = 0; i < 13; ++i) forwardStep(s, 1);  // nextLine 40
    backwardPage(s);
    EXPECT_EQ(s.view.nextLine, 0);  // 40 - 24 = 16 lines drawn back to line 1; none above it
    EXPECT_EQ(vm2.row(2).substr(0, 7), "L00001 ");
}

TEST_F(MainLoopTest, ForwardKeysIgnoredNearTheBlockEndAfterMovingBackButEndGoesOn) {
    // Page forward into the second block, then back across the border: the
    // previous block is loaded again and the window's lines lie past its end.
    const std::int32_t first = session.book.blockOffset;
    while (session.book.blockOffset == first) forwardStep(session, 1);
    for (int i = 0; i < 30; ++i) forwardStep(session, 1);
    for (int i = 0; i < 200 && session.book.blockOffset != first; ++i) backwardStep(session, 1);
    ASSERT_EQ(session.book.blockOffset, first);
    const std::int16_t nextLine = session.view.nextLine;
    ASSERT_LE(session.book.lineCount - session.display.windowBottom, nextLine);
    const std::string bottom = row(24);
    forwardStep(session, 1);
    forwardStep(session, 23);
    EXPECT_EQ(row(24), bottom);
    EXPECT_EQ(session.view.nextLine, nextLine);
    forwardPage(session);
    EXPECT_FALSE(session.view.movingBack);
    EXPECT_NE(row(24), bottom);
}

}  // namespace
}  // namespace rtaf
