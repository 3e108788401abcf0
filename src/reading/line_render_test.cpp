/*
 * Tests how parsePageMark gathers digits, how renderLine moves the page and chapter counters in
 * each direction, and how stepPageLine wraps and turnPageCounter decides to turn. The fixture
 * helper builds a one-line block by hand, so each case starts from a known block.
 */
#include "reading/line_render.h"

#include <gtest/gtest.h>

#include "reader_fixture.h"

namespace rtaf {
namespace {

TEST(PageMark, DigitsAfterTheMarkAreGathered) {
    const std::string mark(1, static_cast<char>(kPageMark));
    struct Case {
        std::string line;
        int page;
    } cases[] = {
        {"   " + mark + "123", 123}, {mark + "7 ", 7}, {mark + "1a2", 12},
        {"xx" + mark, 0},           {mark + "1234", 123}, {mark + "45\r", 45},
    };
    // At most four bytes are read from the mark's position, the mark and three after it, keeping
    // digits only: "1234" gives 123, "1a2" gives 12, and no digits give 0.
    for (const auto& c : cases) EXPECT_EQ(parsePageMark(c.line, c.line.find(mark)), c.page) << c.line;
}

class LineRenderTest : public testing::ReaderTest {
protected:
    // Makes a block whose line 1 is `line`.
    void useLine(const std::string& line) {
        session.book.textBlock = "\r" + line + "\r\n";
        session.book.lineIndex[1] = 1;
        session.book.lineIndex[2] = static_cast<std::int32_t>(line.size() + 2);
        session.book.lineCount = 2;
        session.view.nextLine = 1;
    }
    std::string render(bool backward) {
        std::string shown;
        renderLine(session, backward, shown);
        return shown;
    }
};

TEST_F(LineRenderTest, MarksActInTheirDirection) {
    const std::string page = std::string(36, ' ') + static_cast<char>(kPageMark) + "123";
    useLine(page);
    // Going forward the page becomes 124, the one after the mark, and pageLine becomes 59, so the
    // next forward step reaches 60. Going backward only the mark's own number is taken and
    // pageLine is left alone.
    session.view.pageLine = 40;
    EXPECT_EQ(render(false), std::string(36, ' ') + "123");
    EXPECT_EQ(session.view.pageNumber, 124);
    EXPECT_EQ(session.view.pageLine, 59);
    session.view.pageLine = 40;
    render(true);
    EXPECT_EQ(session.view.pageNumber, 123);
    EXPECT_EQ(session.view.pageLine, 40);

    struct Case {
        unsigned char mark;
        bool backward;
        int chapter;
    } chapters[] = {{128, false, 1}, {128, true, 1}, {129, true, 1}, {129, false, 2}, {151, false, 24}};
    for (const auto& c : chapters) {
        useLine(std::string(1, static_cast<char>(c.mark)) + "TITLE");
        EXPECT_EQ(render(c.backward), "TITLE");
        EXPECT_EQ(session.view.chapterNumber, c.chapter) << int(c.mark) << " back " << c.backward;
        EXPECT_NE(row(1).find(session.book.chapterTable[static_cast<std::size_t>(c.chapter)].title),
                  std::string::npos);
    }
    // Bytes that name no chapter-table row never reach the table; control bytes vanish.
    session.view.chapterNumber = 5;
    useLine(std::string("a\x01\x7f") + '\x98' + '\xa0' + '\xa5' + '\xff' + "b");
    EXPECT_EQ(render(false), "ab");
    EXPECT_EQ(session.view.chapterNumber, 5);
}

TEST_F(LineRenderTest, PageLineCountersWrapAndTurnAtTheWindowHeight) {
    // Forward, 60 wraps to 1; backward, 1 wraps to 60.
    session.view.pageLine = 60;
    stepPageLine(session, false);
    EXPECT_EQ(session.view.pageLine, 1);
    stepPageLine(session, true);
    EXPECT_EQ(session.view.pageLine, 60);
    // The window holds 23 lines: the page turns with the direction only when
    // its top and bottom lines lie on different pages.
    const struct {
        int pageLine;
        bool turns;
    } cases[] = {{1, true}, {22, true}, {23, false}, {24, false}, {59, false}, {60, true}};
    for (const auto& c : cases) {
        session.view.pageNumber = 10;
        session.view.pageLine = static_cast<std::int16_t>(c.pageLine);
        turnPageCounter(session, true);
        EXPECT_EQ(session.view.pageNumber, c.turns ? 9 : 10) << c.pageLine;
        turnPageCounter(session, false);
        EXPECT_EQ(session.view.pageNumber, 10) << c.pageLine;
    }
}

}  // namespace
}  // namespace rtaf
