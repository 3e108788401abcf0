#include "nav/go_to.h"

#include <gtest/gtest.h>

#include "book/book.h"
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

using testing::Book;
using testing::BookLayout;
using testing::buildBook;
using testing::rstrip;

const char kMark = static_cast<char>(158);

BookLayout pages(int count, std::string tail = "") {
    BookLayout layout;
    layout.pages = count;
    layout.tail = std::move(tail);
    return layout;
}

class GoToTest : public testing::ReaderTest {
protected:
    void openBook(const Book& b) {
        book = b;
        folder.write("taftxt.dat", book.bytes);
        testing::openReadingView(session);
    }
    // The reading view's first display, as the opening sequence draws it.
    void startReading(const Book& b) {
        book = b;
        folder.write("taftxt.dat", book.bytes);
        testing::startReadingView(session);
    }
    // 1-based position of the first occurrence of `text` in the book file.
    std::int64_t positionOf(const std::string& text) const {
        const auto at = book.bytes.find(text);
        EXPECT_NE(at, std::string::npos) << text;
        return static_cast<std::int64_t>(at) + 1;
    }
    // Runs a go-to of kind `kind`; the keys must already be scripted.
    int goTo(int kind) {
        int choice = kind;
        try {
            runGoTo(session, choice);
        } catch (const ScriptExhausted&) {
            ADD_FAILURE() << "the go-to did not finish";
        }
        return choice;
    }
    void typeLine(const std::string& text) {
        vm.typeText(text);
        vm.pressKey(chr::kEnter);
    }
    Book book;
};

TEST_F(GoToTest, FindInBookBacksOffByTheChunkRelativeAmount) {
    openBook(buildBook(pages(10)));
    struct Case {
        std::string pattern;
        bool firstChunk;
        int page;
        int line;
    } cases[] = {
        {"L00010 ", true, 1, 10},   // first page: counted from the start of the text
        {"L00070 ", true, 2, 10},
        {"L00500 ", false, 9, 20},
        {"L00600", false, 10, 60},  // (no such label: the last line is a page mark)
    };
    for (const Case& c : cases) {
        if (book.bytes.find(c.pattern) == std::string::npos) continue;
        session.view.pageNumber = 99;
        session.view.pageLine = 99;
        ASSERT_TRUE(findInBook(session, c.pattern, kTextStart)) << c.pattern;
        const std::int64_t at = positionOf(c.pattern);
        const auto length = static_cast<std::int64_t>(c.pattern.size());
        // In the first chunk the jump lies length - 1 bytes before the match, later length bytes.
        EXPECT_EQ(session.view.jumpOffset, at - length + (c.firstChunk ? 1 : 0)) << c.pattern;
        EXPECT_EQ(session.view.pageNumber, c.page) << c.pattern;
        EXPECT_EQ(session.view.pageLine, c.line) << c.pattern;
        EXPECT_TRUE(session.book.textBlock.empty());
    }
}

TEST_F(GoToTest, FindInBookComparesTheBooksLettersAsCapitals) {
    openBook(buildBook(pages(3)));
    EXPECT_TRUE(findInBook(session, "L00100 P2.40 XX", kTextStart));
    EXPECT_EQ(session.view.jumpOffset, positionOf("L00100 p2.40 xx") - 15 + 1);
    session.view.jumpOffset = 0;
    // Patterns come in capitals: small letters in a pattern find nothing.
    EXPECT_FALSE(findInBook(session, "L00100 p2.40", kTextStart));
    EXPECT_EQ(session.view.jumpOffset, 0);
}

TEST_F(GoToTest, FindInBookFindsAMatchAcrossTheBorderOfTwoChunks) {
    openBook(buildBook(pages(10)));
    // The first chunk ends at byte 19080 + 11999. Take a stretch that crosses
    // that border and occurs nowhere else.
    const std::int64_t border = kTextStart + 11999;
    std::string pattern;
    std::int64_t at = 0;
    for (std::int64_t start = border - 38; start <= border; ++start) {
        std::string candidate = book.bytes.substr(static_cast<std::size_t>(start - 1), 40);
        for (char& c : candidate) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string folded = book.bytes;
        for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (folded.find(candidate) == folded.rfind(candidate)) {
            pattern = candidate;
            at = start;
            break;
        }
    }
    ASSERT_FALSE(pattern.empty());
    ASSERT_TRUE(findInBook(session, pattern, kTextStart));
    EXPECT_EQ(session.view.jumpOffset, at - 40);  // found in the second chunk
}

TEST_F(GoToTest, FindInBookSeesAMatchEndingOnTheFilesLastByte) {
    // Chunk k + 1 starts length - 1 bytes before the end of chunk k. Make the
    // book end one byte after the third chunk, with the pattern as its last bytes.
    const std::string pattern = "ZQZQZ";
    const Book plain = buildBook(pages(10));
    std::int64_t chunkEnd = 19080 + 11999;
    while (chunkEnd + 1 <= static_cast<std::int64_t>(plain.bytes.size()) + 100) chunkEnd += 12001 - 5;
    const auto fileLength = static_cast<std::size_t>(chunkEnd + 1);
    std::string tail(fileLength - plain.bytes.size() - pattern.size(), '.');
    openBook(buildBook(pages(10, tail + pattern)));
    ASSERT_EQ(book.bytes.size(), fileLength);
    ASSERT_TRUE(findInBook(session, pattern, kTextStart));
    EXPECT_EQ(session.view.jumpOffset, static_cast<std::int64_t>(fileLength) - 4 - 5);
}

TEST_F(GoToTest, FindInBookStopsOnEscBetweenChunksAndDropsOtherKeys) {
    openBook(buildBook(pages(10)));
    vm.pressKey('a');
    EXPECT_TRUE(findInBook(session, "L00500 ", kTextStart));
    EXPECT_TRUE(vm.scriptEmpty());

    session.view.jumpOffset = 0;
    vm.pressKey(chr::kEsc);
    EXPECT_FALSE(findInBook(session, "L00500 ", kTextStart));
    EXPECT_EQ(session.view.jumpOffset, 0);
    EXPECT_TRUE(session.book.textBlock.empty());
}

TEST_F(GoToTest, FindInBookEndsQuietlyPastTheEndOfTheFile) {
    openBook(buildBook(pages(2)));
    const auto size = static_cast<std::int32_t>(book.bytes.size());
    EXPECT_FALSE(findInBook(session, "X", size + 10));
    EXPECT_FALSE(findInBook(session, "NOWHERE IN THIS BOOK", kTextStart));
}

TEST_F(GoToTest, AMatchWithNoPageMarkNearItStillGetsItsPageAndLine) {
    // Remove the marks of pages 3 to 7, so that line 400 (page 7, line 40)
    // lies more than a chunk after the last mark before it.
    Book b = buildBook(pages(12));
    for (int page = 3; page <= 7; ++page) {
        const auto at = b.bytes.find(std::string(1, kMark) + std::to_string(page) + "\r");
        ASSERT_NE(at, std::string::npos);
        b.bytes[at] = '-';
    }
    openBook(b);
    // Its page is the one after the last mark before it; its line counts from that mark.
    ASSERT_TRUE(findInBook(session, "L00400 ", kTextStart));
    EXPECT_EQ(session.view.pageNumber, 8);
    EXPECT_EQ(session.view.pageLine, 400 - 120);
    // The match in a chunk of its own, far from any mark: the same answer.
    ASSERT_TRUE(findInBook(session, "L00400 ", static_cast<std::int32_t>(positionOf("L00390 "))));
    EXPECT_EQ(session.view.pageNumber, 8);
    EXPECT_EQ(session.view.pageLine, 400 - 120);
}

TEST(ChapterOfPage, TakesEveryChapterAndTheReferencesIntoAccount) {
    testing::ScratchFolder folder;
    VirtualMachine vm;
    Session s(vm, folder.path());
    initialiseSession(s);
    struct Case {
        int page;
        int chapter;
    } cases[] = {{0, 0},    {1, 1},    {6, 1},    {7, 2},    {178, 21}, {179, 22},
                 {184, 22}, {185, 23}, {194, 23}, {195, 24}, {260, 24}};
    for (const Case& c : cases) EXPECT_EQ(chapterOfPage(s, c.page), c.chapter) << "page " << c.page;
}

TEST_F(GoToTest, PromptsStandInTheirBoxesWithTheCursorOnTheField) {
    struct Case {
        int kind;
        int row;
        int col;
        std::string text;
        int cursorCol;
        const char* header;
    } cases[] = {
        {3, 13, 25, "Please type Chapter Number, \xB0\xB0", 53, "GO TO CHAPTER NUMBER"},
        {4, 13, 25, "Please type Page Number, \xB0\xB0\xB0", 50, "GO TO PAGE NUMBER"},
        {5, 12, 18, "Please type Chapter Name,   ", 18, "GO TO CHAPTER NAME"},
        {6, 12, 18, "Please type Word or Phrase to Go To,   ", 18, "GOTO WORD OR PHRASE"},
    };
    openBook(buildBook(pages(2)));
    for (const Case& c : cases) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        openBookFile(s.book, s.dataFile(kBookFileName));
        restoreWindow(s.display);
        machine.pause(1);
        machine.setIdleAllowance(0);  // stop while the field waits
        int choice = c.kind;
        EXPECT_THROW(runGoTo(s, choice), ScriptExhausted);
        EXPECT_EQ(machine.row(c.row).substr(static_cast<std::size_t>(c.col - 1), c.text.size()), c.text)
            << c.kind;
        EXPECT_EQ(s.display.screen.cursorRow(), 13) << c.kind;
        EXPECT_EQ(s.display.screen.cursorCol(), c.cursorCol) << c.kind;
        EXPECT_TRUE(s.display.screen.cursorVisible()) << c.kind;
        EXPECT_NE(machine.row(1).find(c.header), std::string::npos) << c.kind;
        // Prompts are black on white in both schemes.
        EXPECT_EQ(machine.attrAt(c.row, c.col), 0x70) << c.kind;
    }
}

TEST_F(GoToTest, NothingHappensForEscAndNumbersOutOfRange) {
    startReading(buildBook(pages(4)));
    const std::vector<std::string> before = [&] {
        std::vector<std::string> rows;
        for (int r = 1; r <= 25; ++r) rows.push_back(row(r));
        return rows;
    }();
    struct Case {
        int kind;
        std::vector<std::uint8_t> keys;
    } cases[] = {
        {3, {'0', chr::kEnter}},
        {3, {'2', '4'}},
        {3, {chr::kEsc}},
        {4, {'1', chr::kEnter}},
        {4, {'1', '9', '6'}},
        {4, {'<'}},
        {5, {chr::kEsc}},
        {6, {chr::kEsc}},
    };
    for (const Case& c : cases) {
        session.lastFound.end = 99;
        session.display.redrawPage = false;
        session.view.reloadBlock = false;
        for (std::uint8_t k : c.keys) vm.pressKey(k);
        EXPECT_EQ(goTo(c.kind), 0);
        EXPECT_EQ(session.view.jumpOffset, 0) << c.kind;
        EXPECT_FALSE(session.display.redrawPage) << c.kind;
        // The main loop still reloads: the reader's own block comes back.
        EXPECT_TRUE(session.view.reloadBlock) << c.kind;
        EXPECT_EQ(session.lastFound.end, 0) << c.kind;
        EXPECT_TRUE(session.book.textBlock.empty());
        for (int r = 2; r <= 24; ++r) EXPECT_EQ(row(r), before[static_cast<std::size_t>(r - 1)]) << c.kind;
    }
    // A reload then brings back the block the reader was reading.
    const std::int32_t readingFrom = session.book.blockOffset;
    loadBlock(session);
    EXPECT_EQ(session.book.blockOffset, readingFrom);
}

TEST_F(GoToTest, AFailedScanSaysSoInTheBox) {
    openBook(buildBook(pages(3)));
    session.display.quietFlag = true;
    session.lastFound.end = 5;
    typeLine("nowhere to be found");
    vm.pause(1);
    vm.setIdleAllowance(0);
    int choice = go_to_kind::kPhrase;
    // Stop in the middle of the quiet alert, then in the middle of the box's notice.
    EXPECT_THROW(runGoTo(session, choice), ScriptExhausted);
    EXPECT_EQ(rstrip(text(24, 5, 30)), "Search failed...");

    VirtualMachine machine;
    Session s(machine, folder.path());
    initialiseSession(s);
    openBookFile(s.book, s.dataFile(kBookFileName));
    restoreWindow(s.display);
    s.lastFound.end = 5;
    machine.typeText("nowhere to be found");
    machine.pressKey(chr::kEnter);
    machine.pause(1);
    machine.setIdleAllowance(0);
    int again = go_to_kind::kPhrase;
    EXPECT_THROW(runGoTo(s, again), ScriptExhausted);  // audible alert: straight to the notice
    EXPECT_EQ(machine.row(13).substr(17, 23), " Not found...          ");
    EXPECT_EQ(s.lastFound.end, 0);
    EXPECT_EQ(s.view.jumpOffset, 0);
}

TEST_F(GoToTest, RepeatWalksThroughThePhrasesPlacesAndDoesNotWrap) {
    Book b = buildBook(pages(30));
    for (const char* label : {"L00100 ", "L00700 ", "L01490 "}) {
        const auto at = b.bytes.find(label);
        ASSERT_NE(at, std::string::npos) << label;
        b.bytes.replace(at + 14, 5, "Amber");
    }
    openBook(b);
    typeLine("amber");
    EXPECT_EQ(goTo(go_to_kind::kPhrase), 0);
    std::vector<std::int64_t> places;
    std::vector<std::int32_t> ends;
    EXPECT_TRUE(session.display.redrawPage);
    places.push_back(session.view.jumpOffset);
    ends.push_back(session.lastFound.end);
    EXPECT_EQ(session.lastFound.text, "AMBER");
    for (int i = 0; i < 2; ++i) {
        session.view.jumpOffset = 0;
        EXPECT_EQ(goTo(go_to_kind::kRepeat), 0);
        places.push_back(session.view.jumpOffset);
        ends.push_back(session.lastFound.end);
    }
    std::int64_t scanStart = kTextStart;
    std::size_t searchFrom = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        searchFrom = book.bytes.find("Amber", searchFrom) + 1;
        const auto at = static_cast<std::int64_t>(searchFrom);
        // A match in its scan's first chunk lies one byte further from the jump.
        const std::int64_t firstChunk = at + 4 <= scanStart + 11999 ? 1 : 0;
        EXPECT_EQ(ends[i], at + firstChunk) << i;
        EXPECT_EQ(places[i], at + firstChunk - 5 - 160) << i;
        scanStart = ends[i] + 1;
    }
    // After the last place a repeat fails, and the next has nothing to repeat.
    session.view.jumpOffset = 0;
    session.display.redrawPage = false;
    EXPECT_EQ(goTo(go_to_kind::kRepeat), 0);
    EXPECT_EQ(session.view.jumpOffset, 0);
    EXPECT_EQ(session.lastFound.end, 0);
    EXPECT_FALSE(session.display.redrawPage);

    vm.setIdleAllowance(0.5);
    int choice = go_to_kind::kRepeat;
    EXPECT_THROW(runGoTo(session, choice), ScriptExhausted);  // during the notice's pause
    EXPECT_EQ(text(13, 25, 27), "Nothing to search for...   ");
}

TEST_F(GoToTest, GoTosOtherThanThePhraseForgetWhatToRepeat) {
    openBook(buildBook(pages(4)));
    typeLine("L00100 ");
    goTo(go_to_kind::kPhrase);
    ASSERT_GT(session.lastFound.end, 0);
    vm.pressKey('3');
    vm.pressKey(chr::kEnter);
    goTo(go_to_kind::kChapterNumber);  // not found in this book, but it cleared the repeat
    EXPECT_EQ(session.lastFound.end, 0);
}

TEST_F(GoToTest, ChapterNamesMatchWholeTitlesTypedInAnyCase) {
    BookLayout layout = pages(196);
    for (int r = 1; r <= 24; ++r) {
        const int page = static_cast<int>(std::stoi(session.book.chapterTable[static_cast<std::size_t>(r)].startPage));
        layout.chapters[(page - 1) * 60 + 2] = r;
        layout.titles[r] = session.book.chapterTable[static_cast<std::size_t>(r)].title;
    }
    openBook(buildBook(layout));
    struct Case {
        std::string typed;
        bool found;
        int chapter;  // as left for the redraw: one short of the chapter
        int page;
    } cases[] = {
        {"ink and amber", true, 3, 15},
        {"The Folio Closed", true, 22, 185},  // the last chapter is found by name too
        {"THE FOLIO", false, 0, 0},            // part of a title
        {"THE FOLIO CLOSED ", false, 0, 0},    // a trailing blank
        {"REFERENCES", false, 0, 0},           // not a chapter name
    };
    for (const Case& c : cases) {
        session.view.chapterNumber = 0;
        session.view.jumpOffset = 0;
        typeLine(c.typed);
        goTo(go_to_kind::kChapterName);
        EXPECT_EQ(session.view.jumpOffset > 0, c.found) << c.typed;
        if (!c.found) continue;
        EXPECT_EQ(session.view.chapterNumber, c.chapter) << c.typed;
        // The heading is line 2 of its page; the window starts two lines
        // earlier, with the mark line of the page before.
        EXPECT_EQ(session.view.pageNumber, c.page - 1) << c.typed;
        EXPECT_EQ(session.view.pageLine, 59) << c.typed;
        std::string title = c.typed;
        for (char& ch : title) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const std::int64_t mark = positionOf(static_cast<char>(127 + c.chapter + 1) + title);
        EXPECT_EQ(session.view.jumpOffset, mark - static_cast<std::int64_t>(title.size() + 1) - 94) << c.typed;
    }
}

TEST_F(GoToTest, PageNumbersAreMatchedAsTyped) {
    openBook(buildBook(pages(60)));
    struct Case {
        std::string typed;
        bool found;
        std::string markDigits;  // the mark the jump is taken from
    } cases[] = {
        {"5", true, "5"},       // page 5's mark comes before the marks of 50 to 59
        {"53", true, "53"},
        {"2.5", false, ""},     // in range, but no mark is followed by "2.5"
        {"2", true, "2"},
        {"195", false, ""},     // in range, beyond this book
    };
    for (const Case& c : cases) {
        session.view.jumpOffset = 0;
        typeLine(c.typed);
        goTo(go_to_kind::kPageNumber);
        EXPECT_EQ(session.view.jumpOffset > 0, c.found) << c.typed;
        if (!c.found) continue;
        const std::string pattern = std::string(1, kMark) + c.markDigits;
        const std::int64_t at = positionOf(pattern + "\r");
        const bool firstChunk = at + 2 <= kTextStart + 12000;
        EXPECT_EQ(session.view.jumpOffset, at - 1 - static_cast<std::int64_t>(c.typed.size()) +
                                          (firstChunk ? 1 : 0) - 120)
            << c.typed;
        EXPECT_EQ(session.view.pageNumber, static_cast<int>(std::stod(c.typed))) << c.typed;
        EXPECT_EQ(session.view.pageLine, 40) << c.typed;
    }
}

}  // namespace
}  // namespace rtaf
