/*
 * Tests the book search in two ways: scanBook's hits are compared with two independent
 * computations of page and line, and searchBook's dialog is driven by keys and pauses scripted on
 * a virtual machine before the call. The fixture writes a built book to taftxt.dat and then opens
 * or starts the reading view. Tests that need a fresh session build their own VirtualMachine and
 * Session, open the book file and restore the window. When the script runs out while the dialog
 * still waits, ScriptExhausted is thrown. Several tests expect this so that they can read the
 * screen at that moment, with the idle allowance deciding how long the machine waits first.
 */
#include "search/search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>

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

// The 1-based file position the scan starts from. The tests take the first block to begin at
// kSearchStart minus the pattern's length, so an occurrence may start that many bytes earlier, as
// expectedHits assumes.
constexpr std::int64_t kSearchStart = 19835;
// The page-mark byte, also used to build and damage marks in the tests below.
const char kMark = static_cast<char>(158);

BookLayout layout(int pages, int padding = 30, std::string tail = "") {
    BookLayout result;
    result.pages = pages;
    result.padding = padding;
    result.tail = std::move(tail);
    return result;
}

// Only a to z are raised, so byte 158 and digits stay as they are, matching how the scan folds the
// book.
std::string capitals(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Every occurrence the search should report, worked out from the book's
// layout alone: book line k (counted from the line end that starts the text)
// is line (k - 1) % 60 + 1 of page (k - 1) / 60 + 1; lines after the last
// page mark belong to the page after it.
std::vector<SearchHit> expectedHits(const Book& book, const std::string& pattern, bool fold,
                                    std::int64_t textStart) {
    // With folding, the pattern itself is expected in capitals already, so only the book is
    // raised.
    const std::string bytes = fold ? capitals(book.bytes) : book.bytes;
    std::vector<SearchHit> hits;
    // 0-based index of the earliest byte the scan can match from, kSearchStart - length in 1-based
    // terms.
    const auto first = static_cast<std::size_t>(kSearchStart - static_cast<std::int64_t>(pattern.size()) - 1);
    int lineEnds = 0;
    // The line ends are counted only between successive hits, not from the start each time, so the
    // whole pass stays linear in the book's size.
    std::size_t counted = static_cast<std::size_t>(textStart);  // 0-based index after the text's first CR
    // Searching again from at + 1 rather than at + pattern length keeps overlapping occurrences.
    for (std::size_t at = bytes.find(pattern, first); at != std::string::npos; at = bytes.find(pattern, at + 1)) {
        lineEnds += static_cast<int>(std::count(bytes.begin() + static_cast<std::ptrdiff_t>(counted),
                                                bytes.begin() + static_cast<std::ptrdiff_t>(at), '\r'));
        counted = at;
        const int k = lineEnds + 1;
        SearchHit hit;
        hit.position = static_cast<std::int64_t>(at) + 1;
        hit.pageDigits = std::to_string((k - 1) / 60 + 1);
        hit.lineInPage = (k - 1) % 60 + 1;
        hits.push_back(hit);
    }
    return hits;
}

// The same, worked out naively from the page marks themselves (a mark is
// byte 158 behind pattern-length - 1 blanks), for books whose layout is damaged.
std::vector<SearchHit> expectedFromMarks(const std::string& book, const std::string& pattern, bool fold,
                                         std::int64_t textStart) {
    // No layout is assumed here, so this serves as the reference for books whose marks were
    // removed or broken.
    const std::string bytes = fold ? capitals(book) : book;
    const std::size_t length = pattern.size();
    // The 0-based index of the text's first CR, one byte before what expectedHits counts from.
    // Counting that CR as well puts the first page's lines on the same numbering as expectedHits.
    const auto text = static_cast<std::size_t>(textStart - 1);
    std::vector<std::size_t> marks;
    // A mark is recorded at the first of its length - 1 blanks, so a mark whose blanks were
    // overwritten is not one. When the pattern is a single byte, any byte 158 counts.
    for (std::size_t q = text + length - 1; q < bytes.size(); ++q) {
        if (bytes[q] == kMark && bytes.compare(q + 1 - length, length - 1, std::string(length - 1, ' ')) == 0)
            marks.push_back(q + 1 - length);
    }
    std::vector<int> lineEndsBefore(bytes.size() + 1, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) lineEndsBefore[i + 1] = lineEndsBefore[i] + (bytes[i] == '\r');
    std::vector<SearchHit> hits;
    const auto first = static_cast<std::size_t>(kSearchStart - static_cast<std::int64_t>(length) - 1);
    for (std::size_t at = bytes.find(pattern, first); at != std::string::npos; at = bytes.find(pattern, at + 1)) {
        // The first mark at or after the hit closes the hit's page; the one before it, if any,
        // opens it.
        const auto next = std::lower_bound(marks.begin(), marks.end(), at);
        const bool hasOpening = next != marks.begin();
        const std::size_t from = hasOpening ? *(next - 1) + 1 : text;
        // The page number is read as up to four digits just after the mark byte, skipping any
        // other bytes in that window.
        auto digitsAt = [&](std::size_t mark) {
            std::string digits;
            for (std::size_t i = mark + length; i < mark + length + 4 && i < bytes.size(); ++i)
                if (std::isdigit(static_cast<unsigned char>(bytes[i]))) digits.push_back(bytes[i]);
            return digits;
        };
        SearchHit hit;
        hit.position = static_cast<std::int64_t>(at) + 1;
        if (next != marks.end()) {
            hit.pageDigits = digitsAt(*next);
        } else {
            // A hit after the last mark belongs to the page after it; with no mark at all, every
            // hit is on page 1.
            hit.pageDigits = hasOpening ? std::to_string(std::stoi(digitsAt(*(next - 1))) + 1) : "1";
        }
        hit.lineInPage = lineEndsBefore[at] - lineEndsBefore[from];
        hits.push_back(hit);
    }
    return hits;
}

// The scan and dialog tests share one session whose book file is whatever was last written to
// taftxt.dat. The `book` member keeps those bytes so that expectations can be computed from them.
class SearchTest : public testing::ReaderTest {
protected:
    void openBook(const Book& b) {
        book = b;
        folder.write("taftxt.dat", book.bytes);
        testing::openReadingView(session);
    }
    void startReading(const Book& b) {
        book = b;
        folder.write("taftxt.dat", book.bytes);
        testing::startReadingView(session);
    }
    // The callback always returns true, so the scan runs to the end unless Esc is scripted.
    std::vector<SearchHit> scan(const std::string& pattern, bool fold) {
        std::vector<SearchHit> hits;
        scanBook(session, pattern, fold, [&](const SearchHit& hit) {
            hits.push_back(hit);
            return true;
        });
        return hits;
    }
    // Runs the search dialog in `mode` with the keys already scripted.
    void search(int mode) {
        try {
            // searchBook takes the mode by reference, so a scripted change of mode during the
            // dialog does not leak into the caller's copy.
            searchBook(session, mode);
        } catch (const ScriptExhausted&) {
            ADD_FAILURE() << "the search did not finish";
        }
    }
    void typeLine(const std::string& text) {
        vm.typeText(text);
        vm.pressKey(chr::kEnter);
    }
    // Puts `word` into the padding of the line labelled `label`.
    static void plant(Book& b, const std::string& label, const std::string& word) {
        // The word overwrites bytes from 14 past the label's start and replaces exactly as many
        // bytes as it has, so no later position, line or mark moves.
        const auto at = b.bytes.find(label);
        ASSERT_NE(at, std::string::npos) << label;
        b.bytes.replace(at + 14, word.size(), word);
    }
    Book book;
};

void expectSameHits(const std::vector<SearchHit>& actual, const std::vector<SearchHit>& expected,
                    const std::string& what) {
    // ASSERT on the position stops at the first misaligned hit, so later pairs are not compared
    // out of step. The size check comes last, so a shared prefix is still reported.
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        ASSERT_EQ(actual[i].position, expected[i].position) << what << " hit " << i;
        EXPECT_EQ(actual[i].position, expected[i].position) << what << " hit " << i;
        EXPECT_EQ(actual[i].pageDigits, expected[i].pageDigits) << what << " hit " << i;
        EXPECT_EQ(actual[i].lineInPage, expected[i].lineInPage) << what << " hit " << i;
    }
    EXPECT_EQ(actual.size(), expected.size()) << what;
}

TEST_F(SearchTest, EveryOccurrenceIsReportedOnceWithItsPageAndLine) {
    // Patterns that hit every line, so that hits fall at every block border,
    // on pages cut by a block's start or end, on the first page (no mark
    // before it) and after the last mark; over several line lengths, so that
    // the borders fall at different places of a page.
    struct Case {
        std::string pattern;
        bool fold;
    } cases[] = {
        {" P", true},
        {"X\r\nL", true},
        {std::string(30, 'X'), true},  // as long as a line's padding: a long page-mark pattern
        {"p", false},
        {"L0", false},
    };
    // The three paddings change the line length and so move the block borders to different places
    // on a page. A pattern longer than the padding is skipped below.
    for (int padding : {30, 13, 57}) {
        // The tail adds text after the last page mark, so hits there must take page 41.
        const Book b = buildBook(layout(40, padding, "after L99901 p41.1\r\nafter L99902 p41.2"));
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        folder.write("taftxt.dat", b.bytes);
        openBookFile(s.book, s.dataFile(kBookFileName));
        for (const Case& c : cases) {
            if (static_cast<int>(c.pattern.size()) > padding) continue;
            std::vector<SearchHit> hits;
            const ScanResult result = scanBook(s, c.pattern, c.fold, [&](const SearchHit& hit) {
                hits.push_back(hit);
                return true;
            });
            const std::string what = "padding " + std::to_string(padding) + " pattern " + c.pattern;
            EXPECT_TRUE(result.foundAny) << what;
            EXPECT_FALSE(result.stopped) << what;
            // Every page fits a block: re-reading the block is always enough,
            // and at most one re-read follows each block.
            EXPECT_EQ(result.pagesFollowed, 0) << what;
            // An estimate of the block count with borders overlapping by the pattern's length. For
            // example, 150000 bytes with a 2-byte pattern gives 150000 / 14998 + 1 = 11 blocks, so
            // at most 22 reads are allowed.
            const auto blocks = static_cast<int>(b.bytes.size() / (15000 - c.pattern.size())) + 1;
            EXPECT_LE(result.blocksRead, 2 * blocks) << what;
            expectSameHits(hits, expectedHits(b, c.pattern, c.fold, kTextStart), what);
            // The scan must hand the text block back empty, leaving the main loop to reload the
            // reader's block.
            EXPECT_TRUE(s.book.textBlock.empty());
        }
    }
}

TEST_F(SearchTest, ExactAndAnyMatchSearchesTellCapitalsApartOrNot) {
    Book b = buildBook(layout(6));
    plant(b, "L00100 ", "Grace");
    plant(b, "L00200 ", "grace");
    plant(b, "L00290 ", "gRACE");
    openBook(b);
    // Exact mode with an unfolded pattern matches only the identical spelling, one of the three
    // planted words each time.
    EXPECT_EQ(scan("Grace", false).size(), 1u);
    EXPECT_EQ(scan("grace", false).size(), 1u);
    const auto any = scan("GRACE", true);
    ASSERT_EQ(any.size(), 3u);
    EXPECT_EQ(any[1].pageDigits, "4");
    EXPECT_EQ(any[1].lineInPage, 20);
}

TEST_F(SearchTest, OverlappingOccurrencesAreAllFound) {
    Book b = buildBook(layout(4));
    plant(b, "L00100 ", "aaa");
    openBook(b);
    // "aaa" holds "aa" at two adjacent positions, and both must be reported.
    const auto hits = scan("aa", false);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].position, hits[0].position + 1);
}

TEST_F(SearchTest, AMatchAcrossTwoBlocksIsFoundInTheSecond) {
    openBook(buildBook(layout(10)));
    // The first block ends at 19835 - 20 + 14999; take 20 bytes across that
    // border that occur nowhere else.
    const std::int64_t border = kSearchStart - 20 + 14999;
    const std::string folded = capitals(book.bytes);
    std::string pattern;
    // Starts from border - 18 to border, so the 20 bytes always include the block's last byte and
    // the next block's first. The first candidate that occurs only once in the folded book is
    // kept.
    for (std::int64_t start = border - 18; start <= border && pattern.empty(); ++start) {
        const std::string candidate = folded.substr(static_cast<std::size_t>(start - 1), 20);
        if (folded.find(candidate) == folded.rfind(candidate)) pattern = candidate;
    }
    ASSERT_FALSE(pattern.empty());
    expectSameHits(scan(pattern, true), expectedHits(book, pattern, true, kTextStart), pattern);
}

TEST_F(SearchTest, AClosingMarkWhoseNumberTheBlockCutsIsReadWhole) {
    // With a 20-byte pattern the first block ends at 19835 - 20 + 14999. Move
    // the pages further into the file, behind a line of their own, so that a
    // page mark's byte is the block's last: the block then holds the mark but
    // not its number.
    const std::int64_t blockEnd = kSearchStart - 20 + 14999;
    const Book plain = buildBook(layout(12));
    // The last mark that lies at least four bytes before the border in the unshifted book.
    const auto markBefore = static_cast<std::int64_t>(plain.bytes.rfind(kMark, static_cast<std::size_t>(blockEnd - 4)));
    BookLayout moved = layout(12);
    // The lead shifts that mark so that it lands on 0-based index blockEnd - 1, the block's last
    // byte, as the ASSERT below confirms; its digits then lie in the next block.
    moved.lead = std::string(static_cast<std::size_t>(blockEnd - 1 - markBefore - 2), 'x');
    const Book b = buildBook(moved);
    const auto at = static_cast<std::size_t>(blockEnd - 1);
    ASSERT_EQ(b.bytes[at], kMark);
    // The page's last text line, cut to the pattern's length.
    const std::size_t lineStart = b.bytes.rfind("\r\nL", at) + 2;
    // Taking the first 20 bytes of the page's last L line makes the hit fall inside the block that
    // ends with the cut mark.
    const std::string pattern = b.bytes.substr(lineStart, 20);
    openBook(b);
    const auto hits = scan(pattern, false);
    ASSERT_EQ(hits.size(), 1u);
    // The expected page is whatever digits follow the mark up to its CR, read straight from the
    // book.
    EXPECT_EQ(hits[0].pageDigits, b.bytes.substr(at + 1, b.bytes.find('\r', at) - at - 1));
    EXPECT_EQ(hits[0].lineInPage, 59);
}

TEST_F(SearchTest, TextBeforeTheSearchStartIsNeverSearched) {
    openBook(buildBook(layout(3)));
    // Line 10 lies between the start of the text and the search start.
    ASSERT_LT(book.bytes.find("L00010 "), static_cast<std::size_t>(kSearchStart - 7));
    EXPECT_TRUE(scan("L00010 ", false).empty());
    const auto hits = scan("L00030 ", false);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].pageDigits, "1");
    EXPECT_EQ(hits[0].lineInPage, 30);
}

TEST_F(SearchTest, DamagedBooksEndTheScanWithEveryHitReportedOnce) {
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"no page marks at all",
         [](std::string& bytes) { std::replace(bytes.begin(), bytes.end(), kMark, '-'); }},
        {"page marks without blanks before them",
         [](std::string& bytes) {
             for (std::size_t at = bytes.find(kMark); at != std::string::npos; at = bytes.find(kMark, at + 1))
                 bytes[at - 1] = '.';
         }},
        {"a page far longer than a block",
         [](std::string& bytes) {
             // Marks 3 to 30 are removed, so pages 2 to 31 run together into one stretch far
             // longer than a block. A hit inside it must be followed through the file to find a
             // mark.
             for (int page = 3; page <= 30; ++page) {
                 const auto at = bytes.find(std::string(1, kMark) + std::to_string(page) + "\r");
                 bytes[at] = '-';
             }
         }},
    };
    for (const Case& c : cases) {
        Book b = buildBook(layout(40));
        c.damage(b.bytes);
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        folder.write("taftxt.dat", b.bytes);
        openBookFile(s.book, s.dataFile(kBookFileName));
        // A 2-byte and a 12-byte pattern test mark runs of different lengths against the same
        // damage.
        for (const std::string pattern : {" P", "XXXXXXXXXXXX"}) {
            std::vector<SearchHit> hits;
            scanBook(s, pattern, true, [&](const SearchHit& hit) {
                hits.push_back(hit);
                return true;
            });
            expectSameHits(hits, expectedFromMarks(b.bytes, pattern, true, kTextStart),
                           std::string(c.name) + ", " + pattern);
        }
    }
}

TEST_F(SearchTest, AHitOnAPageLongerThanABlockGetsThePageAfterTheLastMark) {
    Book b = buildBook(layout(40));
    for (int page = 3; page <= 30; ++page) {
        const auto at = b.bytes.find(std::string(1, kMark) + std::to_string(page) + "\r");
        b.bytes[at] = '-';
    }
    openBook(b);
    // Line 1000 now stands 880 lines after the mark of page 2, and the next
    // mark is that of page 31: more than a block away on either side.
    const auto hits = scan("L01000 ", false);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].pageDigits, "31");
    EXPECT_EQ(hits[0].lineInPage, 1000 - 120);
}

TEST_F(SearchTest, EscBetweenBlocksStopsTheScanAndOtherKeysAreSwallowed) {
    openBook(buildBook(layout(20)));
    const std::size_t all = expectedHits(book, " P", true, kTextStart).size();
    // A key other than Esc, pressed before the scan, is read between blocks and dropped. The scan
    // still finds everything and leaves the script empty.
    vm.pressKey('a');
    EXPECT_EQ(scan(" P", true).size(), all);
    EXPECT_TRUE(vm.scriptEmpty());

    vm.pressKey(chr::kEsc);
    std::size_t seen = 0;
    const ScanResult result = scanBook(session, " P", true, [&](const SearchHit&) {
        ++seen;
        return true;
    });
    // Esc between blocks must report stopped, deliver fewer hits than a full pass and still hand
    // back an empty text block.
    EXPECT_TRUE(result.stopped);
    EXPECT_LT(seen, all);
    EXPECT_TRUE(session.book.textBlock.empty());
}

TEST_F(SearchTest, FileOutputHoldsOneEightyCharacterRecordPerHit) {
    Book b = buildBook(layout(6));
    plant(b, "L00100 ", "Grace");
    plant(b, "L00200 ", "grace");
    plant(b, "L00301 ", "GRACE");
    startReading(b);
    struct Case {
        int mode;
        std::string typed;
        std::vector<std::string> lines;
    } cases[] = {
        {1, "Grace", {"Grace, 2:40"}},
        {0, "grace", {"GRACE, 2:40", "GRACE, 4:20", "GRACE, 6: 1"}},
    };
    // The second case names the same file, so its expected contents also show that the file is
    // rewritten for each search.
    for (const Case& c : cases) {
        vm.pause(1);
        vm.pressKey('f');
        typeLine("hits.txt");
        typeLine(c.typed);
        // The space answers "Any key.." after the pattern is entered.
        vm.pause(1);
        vm.pressKey(' ');  // "Any key.."
        search(c.mode);
        std::string expected;
        // Each record is the hit's text padded with blanks to 80 bytes, with no line end between
        // records. The line number takes two places, as in "6: 1".
        for (std::string line : c.lines) {
            line.resize(80, ' ');
            expected += line;
        }
        EXPECT_EQ(folder.read("hits.txt"), expected) << c.typed;
    }
}

TEST_F(SearchTest, APassWithoutHitsLeavesAnEmptyFileAndOffersAnother) {
    Book b = buildBook(layout(4));
    plant(b, "L00100 ", "Grace");
    startReading(b);
    folder.write("hits.txt", "old contents");
    vm.pause(1);
    vm.pressKey('f');
    typeLine("hits.txt");
    typeLine("nowhere");
    vm.pause(1);
    vm.pressKey(' ');
    // The notice shows for 1.5 seconds, so a 2-second pause lets it pass before the 'y' that asks
    // for another pass.
    vm.pause(2);  // " Pattern not found " stands for 1.5 seconds
    vm.pressKey('y');
    vm.pause(1);
    vm.pressKey('f');
    typeLine("more.txt");
    typeLine("Grace");
    vm.pause(1);
    vm.pressKey(' ');
    search(1);
    // The failed first pass still empties its file. The second pass writes exactly one 80-byte
    // record to its own file.
    EXPECT_EQ(folder.read("hits.txt"), "");
    EXPECT_EQ(folder.read("more.txt").size(), 80u);
}

TEST_F(SearchTest, TheNotFoundNoticeStaysInsideTheBox) {
    startReading(buildBook(layout(3)));
    struct Case {
        int quiet;
        std::string typed;
        int row;
        std::string shown;
    } cases[] = {
        {0, "nowhere", 14, " Pattern not found "},
        {1, "nowhere", 12, "NOWHERE not found..."},
        // The longest pattern is cut so that the notice ends inside the frame.
        {1, std::string(36, 'q'), 12, std::string(34, 'Q') + " not found..."},
    };
    for (const Case& c : cases) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        openBookFile(s.book, s.dataFile(kBookFileName));
        restoreWindow(s.display);
        s.display.quietFlag = c.quiet != 0;
        machine.pause(1);
        machine.pressKey('s');
        machine.typeText(c.typed);
        // 36 letters end the prompt by themselves, so Enter is pressed only after shorter
        // patterns.
        if (c.typed.size() < 36) machine.pressKey(chr::kEnter);
        machine.pause(4);  // the quiet "Search completed... " stands for 3 seconds
        machine.pressKey(' ');
        machine.pause(0.5);
        // With no idle allowance, the script runs out during the pause after the notice, and the
        // screen is read at that moment.
        machine.setIdleAllowance(0);
        int mode = 0;
        EXPECT_THROW(searchBook(s, mode), ScriptExhausted);
        // The quiet notice begins at column 17, the other at column 30. 34 letters plus " not
        // found..." make 47 characters, ending at column 63, just inside the frame at column 64.
        const int col = c.row == 12 ? 17 : 30;
        EXPECT_EQ(machine.row(c.row).substr(static_cast<std::size_t>(col - 1), c.shown.size()), c.shown)
            << c.typed;
        // Nothing of the pattern prompt on that row shows beside the notice.
        if (c.row == 12) {
            EXPECT_EQ(rstrip(machine.row(12).substr(15, 48)), " " + c.shown) << c.typed;
        }
        // The frame is whole on both sides.
        EXPECT_EQ(static_cast<std::uint8_t>(machine.row(c.row)[14]), c.row == 14 ? 200 : 186) << c.typed;
        EXPECT_EQ(static_cast<std::uint8_t>(machine.row(c.row)[63]), c.row == 14 ? 188 : 186) << c.typed;
    }
}

TEST_F(SearchTest, ScreenOutputShowsEachHitAfterSpaceAndStopsOnEsc) {
    Book b = buildBook(layout(6));
    plant(b, "L00100 ", "Grace");
    plant(b, "L00200 ", "Grace");
    plant(b, "L00290 ", "Grace");
    startReading(b);
    session.display.quietFlag = true;
    vm.pause(1);
    vm.pressKey(chr::kEnter);  // the screen
    typeLine("Grace");
    vm.pause(1);
    // F2 at a hit's pause is not taken as continue or stop; only the space that follows moves on
    // to the second hit.
    vm.pressExtended(scan::kF2);  // a wrong key at the pause
    vm.pause(4);
    vm.pressKey(' ');
    vm.pause(1);
    vm.pressKey(chr::kEsc);  // stops at the second hit
    vm.pause(4);             // "Search completed... ", then stop at "Any key.."
    vm.setIdleAllowance(0.1);
    int mode = 1;
    EXPECT_THROW(searchBook(session, mode), ScriptExhausted);
    // The second hit's line replaced the first; the search ended without a third.
    EXPECT_EQ(text(13, 18, 45), "Grace, 4:20" + std::string(34, ' '));
    EXPECT_TRUE(session.display.redrawPage);
    EXPECT_NE(row(14).find(" A"), std::string::npos);
}

TEST_F(SearchTest, PrinterOutputAndTheFileInstead) {
    Book b = buildBook(layout(6));
    plant(b, "L00100 ", "Grace");
    plant(b, "L00200 ", "Grace");
    startReading(b);
    vm.pause(1);
    vm.pressKey('p');
    vm.pause(1);
    vm.pressKey('y');
    vm.pause(1);
    typeLine("Grace");
    vm.pause(1);
    vm.pressKey(' ');
    search(1);
    EXPECT_EQ(vm.printedLines(), (std::vector<std::string>{"Grace, 2:40", "Grace, 4:20"}));

    vm.pause(1);
    // A capital 'P' picks the printer as well; answering 'n' to the printer question then asks for
    // a file name instead.
    vm.pressKey('P');
    vm.pause(1);
    vm.pressKey('n');
    vm.pause(1);
    typeLine("instead.txt");
    typeLine("Grace");
    vm.pause(1);
    vm.pressKey(' ');
    search(1);
    EXPECT_EQ(vm.printedLines().size(), 2u);
    // Two 80-byte records went to the file, and nothing further was printed.
    EXPECT_EQ(folder.read("instead.txt").size(), 160u);
}

TEST_F(SearchTest, AKeyThatCutsAPauseShortIsKeptForWhatFollows) {
    startReading(buildBook(layout(30)));
    const std::size_t all = expectedHits(book, "p1", false, kTextStart).size();
    ASSERT_GT(all, 10u);
    vm.pause(1);
    vm.pressKey('p');
    vm.pause(1);
    vm.pressKey('y');
    // This key is typed during the pause after 'y'. It cuts that pause short and then becomes the
    // pattern's first letter, so the pattern is "p1".
    vm.pressKey('p');  // typed during the pause after the answer: the pattern's first letter
    vm.pause(1);
    typeLine("1");
    vm.pause(1);
    vm.pressKey(' ');
    search(1);
    // Every "p1" hit must reach the printer. More than ten are asserted above, so the count does
    // not come from a short pattern.
    EXPECT_EQ(vm.printedLines().size(), all);
    EXPECT_TRUE(session.display.redrawPage);
}

TEST_F(SearchTest, OutputThatCannotBeUsedIsToldInTheBox) {
    Book b = buildBook(layout(4));
    plant(b, "L00100 ", "Grace");
    startReading(b);
    struct Case {
        const char* name;
        std::function<void(VirtualMachine&)> keys;
        std::string first;
        std::string second;
    } cases[] = {
        {"a missing folder",
         [](VirtualMachine& m) {
             m.pressKey('f');
             m.typeText("no/such/folder.txt");
             m.pressKey(chr::kEnter);
             // The pattern is still asked for, because the file is opened only when the search
             // starts.
             m.typeText("Grace");  // the file is opened once the search starts
             m.pressKey(chr::kEnter);
         },
         "Can't save into no/such/folder.txt", "No such file or directory"},
        {"a FIFO nobody reads",
         [this](VirtualMachine& m) {
             std::filesystem::remove(folder / "pipe");
             ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0644), 0);
             m.pressKey('f');
             m.typeText("pipe");
             m.pressKey(chr::kEnter);
             m.typeText("Grace");
             m.pressKey(chr::kEnter);
         },
         "Can't save into pipe", "No such device or address"},
        {"the book file itself",
         [](VirtualMachine& m) {
             m.pressKey('f');
             // The book file, named here in capitals, must be refused as an output; the check
             // after the loop shows it stays unchanged.
             m.typeText("TAFTXT.DAT");
             m.pressKey(chr::kEnter);
         },
         "Can't save into TAFTXT.DAT", "It is one of the reader's own files."},
        {"a printer that is off line",
         [](VirtualMachine& m) {
             m.setPrinterFailure("printer off line");
             m.pressKey('p');
             m.pause(1);
             m.pressKey('y');
         },
         "The printer can't be used:", "printer off line"},
        {"a full disk",
         [](VirtualMachine& m) {
             m.pressKey('f');
             // Writes to /dev/full fail with no space left, so the failure is reported at the end
             // of writing, after the pause for "Any key..".
             m.typeText("/dev/full");
             m.pressKey(chr::kEnter);
             m.typeText("Grace");
             m.pressKey(chr::kEnter);
             m.pause(1);
             m.pressKey(' ');  // "Any key.."
         },
         "Can't finish writing /dev/full", "No space left on device"},
    };
    for (const Case& c : cases) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        openBookFile(s.book, s.dataFile(kBookFileName));
        restoreWindow(s.display);
        machine.pause(1);
        c.keys(machine);
        machine.setIdleAllowance(1);
        int mode = 1;
        // The allowance of 1 makes the script run out while the failure's message is still shown,
        // so its two box lines can be read.
        EXPECT_THROW(searchBook(s, mode), ScriptExhausted) << c.name;  // during the failure's pause
        EXPECT_EQ(rstrip(machine.row(12).substr(17, 45)), c.first) << c.name;
        EXPECT_EQ(rstrip(machine.row(13).substr(17, 45)), c.second) << c.name;
        // The search then ends by itself.
        VirtualMachine again;
        Session t(again, folder.path());
        initialiseSession(t);
        openBookFile(t.book, t.dataFile(kBookFileName));
        restoreWindow(t.display);
        again.pause(1);
        c.keys(again);
        int mode2 = 1;
        EXPECT_NO_THROW(searchBook(t, mode2)) << c.name;
        EXPECT_TRUE(t.view.reloadBlock) << c.name;
    }
    EXPECT_EQ(folder.read("taftxt.dat"), book.bytes);
}

// A printer's reason can be longer than a line of the box: it is fitted into
// the box's two lines with the words that say what went wrong whole.
TEST_F(SearchTest, ALongPrinterFailureFitsInsideTheBox) {
    startReading(buildBook(layout(3)));
    const struct {
        std::string reason;
        std::vector<std::string> words;  // must be readable inside the box
    } cases[] = {
        {"the printer spooler (lpr) failed: lpr: Error - The printer or class does not exist.",
         {"The printer can't be used:", "lpr", "The printer or class does not exist."}},
        {"cannot print to /var/spool/printers/office/laser-jet-on-the-second-floor: No such file or directory",
         {"The printer can't be used:", "cannot print to", "No such file or directory"}},
        {std::string(120, 'x'), {"The printer can't be used:", "xxxxxxxxxx"}},
    };
    for (const auto& c : cases) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        openBookFile(s.book, s.dataFile(kBookFileName));
        restoreWindow(s.display);
        machine.setPrinterFailure(c.reason);
        machine.pause(1);
        machine.pressKey('p');
        machine.pause(1);
        machine.pressKey('y');
        machine.setIdleAllowance(1);
        int mode = 1;
        EXPECT_THROW(searchBook(s, mode), ScriptExhausted);  // during the failure's pause
        // Rows 12 and 13 from column 16 to 63 are the box's inside. They are joined with a blank,
        // so a word split across the two lines is not found.
        const std::string inside = machine.row(12).substr(15, 48) + " " + machine.row(13).substr(15, 48);
        for (const std::string& word : c.words)
            EXPECT_NE(inside.find(word), std::string::npos) << word << " in \"" << inside << "\"";
        for (const int row : {12, 13}) {
            EXPECT_EQ(static_cast<std::uint8_t>(machine.row(row)[14]), 186) << c.reason;
            EXPECT_EQ(static_cast<std::uint8_t>(machine.row(row)[63]), 186) << c.reason;
        }
    }
}

TEST_F(SearchTest, CancelledAtEveryQuestionTheSearchLeavesWithoutScanning) {
    startReading(buildBook(layout(4)));
    struct Case {
        const char* name;
        std::vector<KeyStroke> keys;
    } cases[] = {
        {"Esc at the output question", {{chr::kEsc, scan::kEsc, 0}}},
        {"F2 at the output question", {{0, scan::kF2, 0}}},
        {"'<' at the output question", {{'<', 51, 0}}},
        {"Esc at the file name", {{'f', 33, 0}, {chr::kEsc, scan::kEsc, 0}}},
        {"F2 at the pattern", {{'s', 31, 0}, {0, scan::kF2, 0}}},
    };
    // Row 10 is captured before any search, so each cancelled search must leave it as it was,
    // whatever the dialog drew.
    const std::string before = row(10);
    for (const Case& c : cases) {
        for (const KeyStroke& k : c.keys) vm.pressStroke(k);
        // reloadBlock is cleared before each case, so the check below shows that even a cancelled
        // search asks for the reader's block again.
        session.view.reloadBlock = false;
        search(1);
        EXPECT_TRUE(vm.scriptEmpty()) << c.name;
        EXPECT_TRUE(session.view.reloadBlock) << c.name;
        EXPECT_EQ(row(10), before) << c.name;
    }
}

// The file named for the hits is emptied or made only when the search
// starts: a reader who cancels at the pattern keeps what the file held.
TEST_F(SearchTest, AHitFileIsLeftAloneUntilTheSearchStarts) {
    startReading(buildBook(layout(4)));
    folder.write("hits.txt", "old contents");
    const struct Case {
        const char* name;
        KeyStroke cancel;
    } cases[] = {
        {"Esc at the pattern", {chr::kEsc, scan::kEsc, 0}},
        {"F2 at the pattern", {0, scan::kF2, 0}},
    };
    for (const Case& c : cases) {
        // Both an existing file and a new one are tested: the existing file must keep its
        // contents, and the new one must not be created.
        for (const char* file : {"hits.txt", "new.txt"}) {
            vm.pressKey('f');
            typeLine(file);
            vm.pressStroke(c.cancel);
            search(1);
            EXPECT_TRUE(vm.scriptEmpty()) << c.name;
        }
        EXPECT_EQ(folder.read("hits.txt"), "old contents") << c.name;
        EXPECT_FALSE(std::filesystem::exists(folder / "new.txt")) << c.name;
    }
}

TEST_F(SearchTest, TheSearchLeavesTheReadingPlaceAsItWas) {
    Book b = buildBook(layout(6));
    plant(b, "L00200 ", "Grace");
    startReading(b);
    // With the window ending at row 24, the legend row 25 is in use, and the check below reads the
    // status text there.
    session.display.windowBottom = 24;
    const auto position = session.view.positionOffset;
    const auto chapter = session.view.chapterNumber;
    const auto page = session.view.pageNumber;
    const auto line = session.view.pageLine;
    const auto blockFrom = session.book.blockOffset;
    // Row 1 from column 60 holds the reading place's page fields, which the search must not
    // change.
    const std::string pageFields = text(1, 60, 10);
    vm.pause(1);
    vm.pressKey('f');
    typeLine("hits.txt");
    typeLine("Grace");
    vm.pause(1);
    vm.pressKey(' ');
    search(1);
    EXPECT_EQ(session.view.jumpOffset, 0);
    EXPECT_EQ(session.view.positionOffset, position);
    EXPECT_EQ(session.view.chapterNumber, chapter);
    EXPECT_EQ(session.view.pageNumber, page);
    EXPECT_EQ(session.view.pageLine, line);
    EXPECT_TRUE(session.book.textBlock.empty());
    EXPECT_TRUE(session.view.reloadBlock);
    EXPECT_FALSE(session.display.redrawPage);
    // The header still shows the search's title, but the reading place's page and line.
    EXPECT_NE(row(1).find("EXACT MATCH SEARCH"), std::string::npos);
    EXPECT_EQ(text(1, 60, 10), pageFields);
    EXPECT_EQ(rstrip(text(25, 1, 40)), "         F2 returns to text...");
    // Reloading must bring back the same block the reader had before the search.
    loadBlock(session);
    EXPECT_EQ(session.book.blockOffset, blockFrom);
}

TEST_F(SearchTest, WithTheLegendHiddenNoStatusTextIsShown) {
    startReading(buildBook(layout(3)));
    // With the window reaching row 25 there is no legend row, so the reading text on it must
    // survive a search cancelled with F2.
    session.display.windowBottom = 25;
    restoreWindow(session.display);
    printAt(session.display, "reading text on the last row", 25, 1);
    vm.pause(1);
    vm.pressExtended(scan::kF2);
    search(0);
    EXPECT_EQ(rstrip(row(25)), "reading text on the last row");
}

}  // namespace
}  // namespace rtaf
