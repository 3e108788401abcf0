// The tools menu on the sample book: every go-to lands on the right window
// with the right chapter, page and line in the header, and the searches
// report every occurrence with its page and line. The expected values come
// from the book's layout alone (every printed page is 60 lines, the 60th its
// page mark; the text's first line follows the line end at the text start;
// chapter k opens with byte 127 + k), never from the code under test.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/command_keys.h"
#include "app/main_loop.h"
#include "book/book.h"
#include "book/book_file.h"
#include "book/data_files.h"
#include "book_builder.h"
#include "core/number_text.h"
#include "nav/tools_menu.h"
#include "platform/key_codes.h"
#include "reader_fixture.h"
#include "reader_invariants.h"
#include "reading/block_loading.h"
#include "reading/header.h"
#include "reading/page_view.h"
#include "reading/paging.h"
#include "search/search.h"
#include "session/session.h"
#include "ui/colours.h"
#include "ui/display.h"
#include "ui/output.h"

namespace rtaf {
namespace {

using testing::rstrip;

constexpr std::int64_t kSearchStart = 19835;

bool sampleBookBuilt() { return std::filesystem::exists(std::filesystem::path(RTAF_BOOK_DIR) / "taftxt.dat"); }

std::string capitals(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The sample book as its layout describes it.
class Layout {
public:
    Layout(std::string bytes, std::int64_t textStart) : bytes_(std::move(bytes)), textStart_(textStart) {
        lineEndsBefore_.assign(bytes_.size() + 2, 0);
        for (std::size_t i = 0; i < bytes_.size(); ++i)
            lineEndsBefore_[i + 2] = lineEndsBefore_[i + 1] + (bytes_[i] == '\r' ? 1 : 0);
        for (int row = 1; row <= 24; ++row) {
            const auto at = bytes_.find(static_cast<char>(127 + row));
            chapterLines_.emplace_back(lineOf(static_cast<std::int64_t>(at) + 1), row);
        }
    }
    const std::string& bytes() const { return bytes_; }

    // Book line of the byte at `position`: line k is opened by the k-th line
    // end from the text start on.
    int lineOf(std::int64_t position) const {
        return lineEndsBefore_[static_cast<std::size_t>(position)] - lineEndsBefore_[static_cast<std::size_t>(textStart_)];
    }
    static int pageOf(int k) { return (k - 1) / 60 + 1; }
    static int lineInPage(int k) { return (k - 1) % 60 + 1; }
    int chapterOf(int k) const {
        int chapter = 0;
        for (const auto& [line, row] : chapterLines_) {
            if (line <= k) chapter = row;
        }
        return chapter;
    }
    // What book line k shows.
    std::string shown(int k) const {
        std::size_t at = static_cast<std::size_t>(textStart_ - 1);
        for (int i = 1; i < k; ++i) at = bytes_.find('\r', at + 1);
        std::string text;
        for (std::size_t i = at + 1; i < bytes_.size() && bytes_[i] != '\r'; ++i) {
            const auto b = static_cast<unsigned char>(bytes_[i]);
            if (b >= 32 && b <= 126) text.push_back(bytes_[i]);
        }
        return text;
    }
    // 1-based position of the first occurrence of `pattern` at or after `from`
    // in the book with its letters in capitals.
    std::int64_t find(const std::string& pattern, std::int64_t from) const {
        if (folded_.empty()) folded_ = capitals(bytes_);
        const auto at = folded_.find(pattern, static_cast<std::size_t>(from - 1));
        return at == std::string::npos ? 0 : static_cast<std::int64_t>(at) + 1;
    }

private:
    std::string bytes_;
    mutable std::string folded_;
    std::int64_t textStart_;
    std::vector<int> lineEndsBefore_;  // line ends before 1-based position p
    std::vector<std::pair<int, int>> chapterLines_;
};

class ToolsScenario : public testing::ReaderTest {
protected:
    void SetUp() override {
        if (!sampleBookBuilt()) GTEST_SKIP() << "the sample book is not built (cmake --build build --target sample_book)";
        folder.copySampleBook();
        layout.emplace(folder.read("taftxt.dat"), kTextStart);
        testing::startReadingView(session);
    }

    // F2 then the keys: the menu key, then (after the echo, or at once with
    // it when `atOnce`) what the go-to asks for.
    void useTools(char menuKey, const std::string& typed, bool atOnce = false) {
        vm.pause(1);
        vm.pressKey(static_cast<std::uint8_t>(menuKey));
        if (!atOnce) vm.pause(1);
        if (!typed.empty()) {
            vm.typeText(typed);
            vm.pressKey(chr::kEnter);
        }
        handleFunctionKey(session, 2);
        // Then the main loop's reload.
        vm.setIdleAllowance(0);
        try {
            mainLoopPass(session);
        } catch (const ScriptExhausted&) {
        }
        vm.setIdleAllowance(10);
    }

    // Where the jump lands for a match at `match` of a pattern of `length`
    // found by a scan from `scanStart`, backed off by `backOff` bytes.
    static std::int64_t jumpFor(std::int64_t match, std::int64_t length, std::int64_t scanStart, int backOff) {
        const bool firstChunk = match + length - 1 <= scanStart + 11999;
        return match - length + (firstChunk ? 1 : 0) - backOff;
    }

    // The window shows the 23 lines after the first line end at or after
    // `jump`, and the header names the chapter, page and line of its bottom line.
    void expectWindowFrom(std::int64_t jump, const std::string& what) {
        const auto lineEnd = static_cast<std::int64_t>(layout->bytes().find('\r', static_cast<std::size_t>(jump - 1))) + 1;
        const int first = layout->lineOf(lineEnd + 1);
        for (int r = 2; r <= 24; ++r) {
            ASSERT_EQ(rstrip(row(r)), rstrip(layout->shown(first + r - 2))) << what << ", row " << r;
        }
        const int bottom = first + 22;
        EXPECT_EQ(rstrip(text(1, 60, 5)), numberText(Layout::pageOf(bottom))) << what;
        EXPECT_EQ(rstrip(text(1, 65, 5)), numberText(Layout::lineInPage(bottom))) << what;
        const int chapter = layout->chapterOf(bottom);
        EXPECT_EQ(rstrip(text(1, 56, 3)), rstrip(numberText(chapter))) << what;
        EXPECT_NE(row(1).find(session.book.chapterTable[static_cast<std::size_t>(chapter)].title), std::string::npos) << what;
    }

    std::optional<Layout> layout;
};

TEST_F(ToolsScenario, GoToEveryChapterByNumberAndByName) {
    for (int chapter = 1; chapter <= 23; ++chapter) {
        const std::string& title = session.book.chapterTable[static_cast<std::size_t>(chapter)].title;
        const std::string pattern = static_cast<char>(127 + chapter) + title;
        const std::int64_t match = layout->find(pattern, kTextStart);
        ASSERT_GT(match, 0) << title;
        const auto length = static_cast<std::int64_t>(pattern.size());

        // Two digits fill the field; the Enter after them is thrown away.
        useTools('3', std::to_string(chapter));
        expectWindowFrom(jumpFor(match, length, kTextStart, 78), "chapter " + std::to_string(chapter));

        std::string typed = title;
        for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        useTools('5', typed);
        expectWindowFrom(jumpFor(match, length, kTextStart, 94), "chapter name " + title);
    }
}

// The key that cuts the echo of the menu choice short is the go-to's first:
// F2 3 5 Enter typed at once lands on chapter 5, and so does its name.
TEST_F(ToolsScenario, AGoToTypedAtOnceWithTheMenuKeyLosesNoKey) {
    const int chapter = 5;
    const std::string& title = session.book.chapterTable[chapter].title;
    const std::string pattern = static_cast<char>(127 + chapter) + title;
    const std::int64_t match = layout->find(pattern, kTextStart);
    ASSERT_GT(match, 0);
    std::string name = title;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Case {
        char menuKey;
        std::string typed;
        int backOff;
    } cases[] = {{'3', std::to_string(chapter), 78}, {'5', name, 94}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        useTools(c.menuKey, c.typed, true);
        expectWindowFrom(jumpFor(match, static_cast<std::int64_t>(pattern.size()), kTextStart, c.backOff),
                         c.typed);
    }
}

TEST_F(ToolsScenario, GoToPagesThroughTheLastChapterAndTheReferences) {
    for (int page : {2, 5, 100, 178, 180, 186, 194, 195}) {
        const std::string typed = std::to_string(page);
        const std::string pattern = static_cast<char>(158) + typed;
        const std::int64_t match = layout->find(pattern, kTextStart);
        ASSERT_GT(match, 0) << page;
        useTools('4', typed);
        expectWindowFrom(jumpFor(match, static_cast<std::int64_t>(pattern.size()), kTextStart, 120),
                         "page " + typed);
    }
}

TEST_F(ToolsScenario, GoToAPhraseAndRepeatThroughItsPlacesWithoutWrapping) {
    // The phrase in the stretch before the search start: only the go-tos see it.
    useTools('6', "bells of saint brannoc");
    const std::int64_t bells = layout->find("BELLS OF SAINT BRANNOC", kTextStart);
    expectWindowFrom(jumpFor(bells, 22, kTextStart, 160), "bells");

    const std::string phrase = "QUIRE OF VELLUM";
    std::int64_t scanStart = kTextStart;
    std::vector<std::int64_t> places;
    for (std::int64_t at = layout->find(phrase, scanStart); at > 0; at = layout->find(phrase, at + 1)) places.push_back(at);
    ASSERT_GE(places.size(), 2u);
    useTools('6', "quire of vellum");
    for (std::size_t i = 0; i < places.size(); ++i) {
        const std::int64_t jump = jumpFor(places[i], 15, scanStart, 160);
        expectWindowFrom(jump, "place " + std::to_string(i));
        // The next repeat scans from just after this match.
        scanStart = jump + 160 + 15 + 1;
        useTools('R', "");
    }
    // Past the last place the repeat fails and the reading view stays where it was.
    EXPECT_EQ(session.lastFound.end, 0);
    EXPECT_EQ(session.view.jumpOffset, 0);
}

TEST_F(ToolsScenario, SearchesReportEveryPlaceWithItsPageAndLine) {
    struct Case {
        std::string pattern;
        int mode;
    } cases[] = {{"quire of vellum", 1}, {"Amber", 1}, {"amber", 0}, {"Treatise on Sewing Frames", 0}};
    for (const Case& c : cases) {
        const std::string pattern = c.mode == 0 ? capitals(c.pattern) : c.pattern;
        const std::string& haystack = c.mode == 0 ? capitals(layout->bytes()) : layout->bytes();
        std::string expected;
        int count = 0;
        for (auto at = haystack.find(pattern, static_cast<std::size_t>(kSearchStart - static_cast<std::int64_t>(pattern.size()) - 1));
             at != std::string::npos; at = haystack.find(pattern, at + 1)) {
            const int k = layout->lineOf(static_cast<std::int64_t>(at) + 1);
            std::string line = pattern + ", " + std::to_string(Layout::pageOf(k)) + ":" +
                               numberText(Layout::lineInPage(k)).substr(numberText(Layout::lineInPage(k)).size() - 2);
            line.resize(80, ' ');
            expected += line;
            ++count;
        }
        ASSERT_GT(count, 0) << c.pattern;
        vm.pause(1);
        vm.pressKey(c.mode == 1 ? '1' : '2');
        vm.pause(1);
        vm.pressKey('f');
        vm.typeText("hits.txt");
        vm.pressKey(chr::kEnter);
        vm.typeText(c.pattern);
        vm.pressKey(chr::kEnter);
        vm.pause(1);
        vm.pressKey(' ');  // "Any key.."
        handleFunctionKey(session, 2);
        EXPECT_EQ(folder.read("hits.txt"), expected) << c.pattern;
        EXPECT_TRUE(vm.scriptEmpty()) << c.pattern;
    }
}

TEST_F(ToolsScenario, ThePhraseBeforeTheSearchStartIsNotFoundBySearching) {
    vm.pause(1);
    vm.pressKey('1');
    vm.pause(1);
    vm.pressKey('f');
    vm.typeText("hits.txt");
    vm.pressKey(chr::kEnter);
    vm.typeText("bells of Saint Brannoc");
    vm.pressKey(chr::kEnter);
    vm.pause(1);
    vm.pressKey(' ');  // "Any key.."
    vm.pause(2);
    vm.pressKey('n');  // " Try another? <n/Y> "
    handleFunctionKey(session, 2);
    EXPECT_EQ(folder.read("hits.txt"), "");
    EXPECT_TRUE(vm.scriptEmpty());
}

// End page by page to the end of the book: the header never names a page
// after the book's last page mark.
TEST_F(ToolsScenario, EndStopsAtTheLastPage) {
    const int lastPage = 212;
    std::int32_t before = -1;
    while (session.view.positionOffset != before) {
        before = session.view.positionOffset;
        forwardPage(session);
        ASSERT_EQ(testing::brokenHeaderPageRule(session, lastPage), "") << session.view.positionOffset;
    }
    EXPECT_EQ(rstrip(text(1, 60, 5)), numberText(lastPage));
}

TEST_F(ToolsScenario, AfterASearchTheReaderGoesOnWhereTheyWere) {
    for (int i = 0; i < 3; ++i) forwardStep(session, 23);
    const std::string bottom = row(24);
    vm.pause(1);
    vm.pressKey('2');
    vm.pause(1);
    vm.pressKey('f');
    vm.typeText("hits.txt");
    vm.pressKey(chr::kEnter);
    vm.typeText("folio");
    vm.pressKey(chr::kEnter);
    vm.pause(1);
    vm.pressKey(' ');
    handleFunctionKey(session, 2);
    session.view.linesToDraw = 1;
    vm.pressKey(' ');  // the next line
    vm.setIdleAllowance(0);
    try {
        mainLoopPass(session);
        mainLoopPass(session);
    } catch (const ScriptExhausted&) {
    }
    // The line that was at the bottom has moved up by one.
    EXPECT_EQ(row(23), bottom);
}

// F2 in a small book: the menu chooses, then the reader runs the choice.
class ToolsMenuScenario : public testing::ReaderTest {
protected:
    ToolsMenuScenario() {
        testing::BookLayout layout;
        layout.pages = 4;
        folder.write(kBookFileName, testing::buildBook(layout).bytes);
    }
};

TEST_F(ToolsMenuScenario, F2RunsTheChosenOperationAfterTheMenuHasGone) {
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
        testing::startReadingView(s);
        const std::string menuArea = machine.row(10);
        machine.pause(1);
        machine.pressKey(c.key);
        machine.pause(1);
        machine.setIdleAllowance(0);
        // Stop while the operation waits for the reader's first answer.
        EXPECT_THROW(handleFunctionKey(s, 2), ScriptExhausted) << c.header;
        EXPECT_NE(machine.row(1).find(c.header), std::string::npos) << c.header;
        // The menu's box is gone: only the operation's box (rows 11 to 14) is up.
        EXPECT_EQ(machine.row(10), menuArea) << c.header;
    }
    // R with nothing to repeat says so in its box and ends.
    testing::startReadingView(session);
    vm.pause(1);
    vm.pressKey('R');
    vm.pause(1);
    vm.setIdleAllowance(0.2);
    EXPECT_THROW(handleFunctionKey(session, 2), ScriptExhausted);
    EXPECT_EQ(text(13, 25, 27), "Nothing to search for...   ");
}

}  // namespace
}  // namespace rtaf
