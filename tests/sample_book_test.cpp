// Paging through the whole generated sample book, window by window, against
// the lines of the book file read here on their own.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "book/book.h"
#include "book/book_file.h"
#include "reader_fixture.h"
#include "reading/page_view.h"
#include "reading/paging.h"
#include "ui/colours.h"
#include "ui/output.h"

namespace rtaf {
namespace {

using testing::rstrip;

// The shown text of every line of the book after the start of the text.
std::vector<std::string> bookLines(const std::string& book, std::size_t textStart) {
    std::vector<std::string> lines;
    std::size_t p = book.find('\r', textStart - 1) + 1;
    for (;;) {
        const std::size_t cr = book.find('\r', p);
        if (cr == std::string::npos) break;
        std::string line;
        for (std::size_t i = p; i < cr; ++i) {
            const auto b = static_cast<unsigned char>(book[i]);
            if (b >= 32 && b <= 126) line.push_back(book[i]);
        }
        lines.push_back(rstrip(line.substr(0, 80)));
        p = cr + 1;
    }
    return lines;
}

class SampleBookTest : public testing::ReaderTest {
protected:
    SampleBookTest() {
        folder.copySampleBook();
        lines = bookLines(folder.read("taftxt.dat"), 19080);
        testing::startReadingView(session);
    }
    std::vector<std::string> window() const {
        std::vector<std::string> rows;
        for (int r = 2; r <= 24; ++r) rows.push_back(rstrip(row(r)));
        return rows;
    }
    std::vector<std::string> expected(int top) const {
        return {lines.begin() + top, lines.begin() + top + 23};
    }
    std::vector<std::string> lines;
};

TEST_F(SampleBookTest, PgDnToTheEndAndPgUpBackShowEveryLineInOrder) {
    int top = 3;  // the first display draws 26 lines into 23 rows
    ASSERT_EQ(window(), expected(top));
    const int count = static_cast<int>(lines.size());
    while (top + 46 <= count) {
        forwardStep(session, 23);
        top += 23;
        ASSERT_EQ(window(), expected(top)) << "forward, top line " << top;
    }
    // The last PgDn shows the book's last lines at the bottom, then nothing moves.
    forwardStep(session, 23);
    EXPECT_EQ(rstrip(row(24)), lines.back());
    const auto atEnd = window();
    forwardStep(session, 23);
    EXPECT_EQ(window(), atEnd);
    EXPECT_EQ(text(1, 60, 4), " 212");  // the last page mark has no page after it

    top = count - 23;
    while (top >= 23) {
        backwardStep(session, 23);
        top -= 23;
        ASSERT_EQ(window(), expected(top)) << "back, top line " << top;
    }
    backwardStep(session, 23);
    EXPECT_EQ(rstrip(row(2)), lines[0]);
    EXPECT_EQ(session.book.blockOffset, kTextStart);
}

}  // namespace
}  // namespace rtaf
