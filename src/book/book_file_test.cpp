#include "book/book_file.h"

#include <gtest/gtest.h>

#include <string>

#include "book/book.h"
#include "book_fixture.h"
#include "core/program_end.h"

namespace rtaf {
namespace {

using BookFileTest = testing::BookTest;

std::string frontMatter() { return std::string(static_cast<std::size_t>(kTextStart - 1), 'f'); }

// Block line k runs from the CR that opens it to the byte before the next CR.
// A last line without a line end still counts at the end of the file, and a
// block with more line ends than the index holds is used up to the last
// indexed one, with more to load after it.
TEST_F(BookFileTest, TheLineIndexClosesTheLastLineAndStopsAtItsBound) {
    struct Case {
        const char* name;
        std::string text;
        bool atEnd;
        int lineCount;
        std::string lastLine;
    } cases[] = {
        {"ends with a line end", "\r\none\r\ntwo\r\n", true, 3, "\r\ntwo"},
        {"last line without one", "\r\none\r\ntwo", true, 3, "\r\ntwo"},
        {"not the end of the file", "\r\none\r\ntwo", false, 2, "\r\none"},
        {"only blank bytes after the last", "\r\none\r\n\n", true, 2, "\r\none"},
    };
    for (const Case& c : cases) {
        book.textBlock = c.text;
        book.blockAtEnd = c.atEnd;
        buildLineIndex(book);
        EXPECT_EQ(book.lineCount, c.lineCount) << c.name;
        EXPECT_EQ(blockLine(book, c.lineCount - 1), c.lastLine) << c.name;
        EXPECT_EQ(blockLine(book, c.lineCount), "") << c.name;  // its end lies beyond
    }

    std::string many;
    for (int i = 0; i < kLineIndexBound + 50; ++i) many += "\rx";
    book.textBlock = many;
    book.blockAtEnd = true;
    buildLineIndex(book);
    EXPECT_EQ(book.lineCount, kLineIndexBound);
    EXPECT_FALSE(book.blockAtEnd);
}

TEST_F(BookFileTest, ABookTooShortForItsTextEndsTheRunSayingSo) {
    try {
        openBook(frontMatter());
        FAIL() << "a book without text was opened";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 1);
        EXPECT_NE(end.message.find("is too short"), std::string::npos) << end.message;
    }
    openBook(frontMatter() + "\r\ntext\r\n");
    EXPECT_EQ(bookFileSize(book), kTextStart - 1 + 8);
    readIntoTextBlock(book, kTextStart, kBlockSize);
    EXPECT_EQ(book.textBlock, "\r\ntext\r\n");
}

}  // namespace
}  // namespace rtaf
