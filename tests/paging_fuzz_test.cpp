// Random paging through books of many shapes: only the keys of the reading
// view (Space, Enter, the arrows, PgUp, PgDn, Home, End, Alt+M) and go-tos to
// chapter and page numbers, some at and past the ends of the book. Unlike the
// whole-keyboard fuzz no dialog stays open, so after every step the window
// must show consecutive lines of the book and the header a page of it.
//
// The run is fixed by a seed, so a failure repeats. RTAF_FUZZ_KEYS sets the
// number of steps per book (longer runs), RTAF_FUZZ_SEED the seed, as for
// the key fuzz; see fuzz/README.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>

#include "app/reader.h"
#include "book/book.h"
#include "book_builder.h"
#include "fuzz_settings.h"
#include "platform/key_codes.h"
#include "platform/virtual/virtual_machine.h"
#include "reader_fixture.h"
#include "reader_invariants.h"
#include "reading/page_view.h"
#include "scratch_folder.h"
#include "session/session.h"
#include "ui/display.h"

namespace rtaf {
namespace {

using testing::Book;
using testing::BookLayout;

constexpr long kDefaultStepsPerBook = 150;
constexpr std::uint32_t kDefaultSeed = 20261213;
// Steps for one run of the reader; the next run starts afresh, so a failure
// is repeated by a short stream.
constexpr long kStepsPerRun = 120;
constexpr int kTextStart = 19080;

// --- the books -------------------------------------------------------------

struct PagingBook {
    Book book;
    int pages = 0;
};

// The chapter table the reader loads, so that chapter go-tos find their marks.
std::vector<ChapterRow> chapterTable() {
    testing::ScratchFolder folder;
    VirtualMachine vm;
    Session s(vm, folder.path());
    initialiseSession(s);
    return {s.book.chapterTable.begin(), s.book.chapterTable.end()};
}

// Chapter marks on the second line of each chapter's start page the book holds.
PagingBook built(BookLayout layout) {
    const std::vector<ChapterRow> table = chapterTable();
    for (std::size_t r = 1; r < table.size(); ++r) {
        const int page = std::atoi(table[r].startPage.c_str());
        if (page < 1 || page > layout.pages) continue;
        layout.chapters[(page - 1) * layout.linesPerPage + std::min(2, layout.linesPerPage - 1)] =
            static_cast<int>(r);
        layout.titles[static_cast<int>(r)] = table[r].title;
    }
    layout.chapters.erase(0);
    return {testing::buildBook(layout), layout.pages};
}

BookLayout layout(int pages, int linesPerPage, int padding) {
    BookLayout l = testing::pagesOnly(pages);
    l.linesPerPage = linesPerPage;
    l.padding = padding;
    return l;
}

// The sample book's lines as the reader draws them: each line ends at a CR,
// and the first starts after the line end that opens the text.
PagingBook sampleBook() {
    PagingBook b;
    b.book.bytes = testing::sampleBookBytes();
    const std::string& bytes = b.book.bytes;
    std::size_t at = bytes.find('\r', kTextStart - 1);
    while (at != std::string::npos && at + 1 < bytes.size()) {
        const std::size_t end = bytes.find('\r', at + 1);
        const std::string line = bytes.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        b.book.shownLines.push_back(testing::shownText(line));
        for (std::size_t p = line.find('\x9e'); p != std::string::npos; p = line.find('\x9e', p + 1)) {
            int page = 0;
            for (std::size_t i = p + 1; i < p + 5 && i < line.size(); ++i)
                if (line[i] >= '0' && line[i] <= '9') page = page * 10 + (line[i] - '0');
            b.pages = std::max(b.pages, page);
        }
        at = end;
    }
    return b;
}

struct BookCase {
    const char* name;
    PagingBook (*make)();
    friend void PrintTo(const BookCase& book, std::ostream* out) { *out << book.name; }
};

const BookCase kBooks[] = {
    // Fewer lines than the window holds.
    {"ShortBook", [] { return built(layout(1, 12, 30)); }},
    {"OnePage", [] { return built(layout(1, 60, 30)); }},
    // Many 20000-byte blocks, lines of three lengths.
    {"ManyBlocks", [] { return built(layout(40, 60, 30)); }},
    {"ManyBlocksShortLines", [] { return built(layout(30, 60, 0)); }},
    {"ManyBlocksLongLines", [] { return built(layout(25, 60, 120)); }},
    // A page mark every line or every other: marks at every block border.
    {"DenseMarks", [] { return built(layout(195, 2, 5)); }},
    {"MarkOnEveryLine", [] { return built(layout(150, 1, 5)); }},
    {"SampleBook", sampleBook},
};

// --- the keys ----------------------------------------------------------------

struct FuzzKey {
    KeyStroke stroke;
    std::string name;
    double pauseAfter;
};
// What a step should do to the window's top line.
enum class Move { Forward, Backward, Toggle, Jump };
// How far a move goes: a line, the window's height, or at least a line.
constexpr int kWindowHeight = -1;
constexpr int kSomeLines = 0;

// One step: a paging key, or a whole go-to; the rules are checked between steps.
struct Step {
    std::vector<FuzzKey> keys;
    Move move;
    int lines = 1;
};

FuzzKey ordinary(std::uint8_t ch, std::string name, double pause) {
    return {KeyStroke{ch, scanCodeOfChar(ch), 0}, std::move(name), pause};
}
FuzzKey extended(std::uint8_t scanCode, std::string name, double pause, std::uint8_t shiftState = 0) {
    return {KeyStroke{0, scanCode, shiftState}, std::move(name), pause};
}

int uniform(std::mt19937& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

// A number for a go-to: mostly one of the book's, often one at or past an end.
int goToNumber(std::mt19937& rng, int last, int widest) {
    const int edges[] = {0, 1, 2, last - 1, last, last + 1, widest};
    return uniform(rng, 0, 2) == 0 ? edges[uniform(rng, 0, 6)] : uniform(rng, 1, std::max(1, last));
}

Step goTo(char choice, int number) {
    const double brief = 0.05;
    Step step{{extended(scan::kF2, "F2", 0.2), ordinary(static_cast<std::uint8_t>(choice), std::string(1, choice), 0.6)},
              Move::Jump};
    for (const char c : std::to_string(number)) step.keys.push_back(ordinary(static_cast<std::uint8_t>(c), std::string(1, c), brief));
    // Long enough for a "not found" message to go by itself.
    step.keys.push_back(ordinary(chr::kEnter, "Enter", 5));
    return step;
}

Step nextStep(std::mt19937& rng, int pages) {
    // Mostly short pauses, sometimes none worth the name, so keys come in bursts.
    const double pause = uniform(rng, 0, 4) == 0 ? 0.01 : 0.3;
    const int pick = uniform(rng, 0, 99);
    if (pick < 10) return {{ordinary(' ', "Space", pause)}, Move::Forward};
    if (pick < 16) return {{ordinary(chr::kEnter, "Enter", pause)}, Move::Forward};
    if (pick < 28) return {{extended(scan::kDown, "Down", pause)}, Move::Forward};
    if (pick < 40) return {{extended(scan::kUp, "Up", pause)}, Move::Backward};
    if (pick < 52) return {{extended(scan::kPgDn, "PgDn", pause)}, Move::Forward, kWindowHeight};
    if (pick < 63) return {{extended(scan::kPgUp, "PgUp", pause)}, Move::Backward, kWindowHeight};
    if (pick < 71) return {{extended(scan::kHome, "Home", pause)}, Move::Backward, kSomeLines};
    if (pick < 79) return {{extended(scan::kEnd, "End", pause)}, Move::Forward, kSomeLines};
    if (pick < 89) return {{extended(scan::kAltM, "Alt+M", pause, shift::kAlt)}, Move::Toggle};
    if (pick < 94) return goTo('3', goToNumber(rng, 23, 99));
    return goTo('4', goToNumber(rng, pages, 999));
}

// --- the run -----------------------------------------------------------------

// Where the window stands in the book: the index of its top line and its rows.
struct Shown {
    int top = -1;
    int rows = 0;
    // A step ignores its key when the line it would turn to lies beyond
    // the text block: a forward step after moving back, a backward one
    // after moving forward.
    bool forwardMayStall = false;
    bool backwardMayStall = false;
};

// `lines` as the window shows them: cut at its edge, without trailing blanks.
// A window whose rows fit more than one place in the book has no top.
Shown shownPlace(const Session& s, const std::vector<std::string>& lines) {
    Shown shown;
    shown.rows = s.display.windowBottom - kWindowTop + 1;
    const int turn = windowLines(s) + 1;
    shown.forwardMayStall = s.view.movingBack && s.book.lineCount - turn <= s.view.nextLine;
    shown.backwardMayStall = !s.view.movingBack && s.view.nextLine <= turn;
    std::vector<std::string> rows;
    for (int r = kWindowTop; r <= s.display.windowBottom; ++r)
        rows.push_back(testing::rstrip(s.display.screen.rowText(r).substr(0, TextScreen::kCols)));
    int places = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k] != rows[0]) continue;
        std::size_t r = 1;
        while (r < rows.size() && (k + r < lines.size() ? lines[k + r] : std::string()) == rows[r]) ++r;
        if (r < rows.size()) continue;
        if (++places > 1) return {-1, shown.rows, false, false};
        shown.top = static_cast<int>(k);
    }
    return shown;
}

// The window rule, but a book shorter than the window may stand with blank
// rows above it, as it scrolled in from the bottom when the book was opened
// (and with a blank row below once the legend is hidden).
std::string brokenWindow(const Session& s, const std::vector<std::string>& lines) {
    std::string broken = testing::brokenWindowRule(s, lines);
    const int rows = s.display.windowBottom - kWindowTop + 1;
    if (broken.empty() || static_cast<int>(lines.size()) >= rows) return broken;
    int row = kWindowTop;
    while (row <= s.display.windowBottom && testing::rstrip(s.display.screen.rowText(row)).empty()) ++row;
    for (const std::string& line : lines) {
        if (row > s.display.windowBottom || testing::rstrip(s.display.screen.rowText(row).substr(0, TextScreen::kCols)) != line) return broken;
        ++row;
    }
    while (row <= s.display.windowBottom && testing::rstrip(s.display.screen.rowText(row)).empty()) ++row;
    return row == s.display.windowBottom + 1 ? std::string() : broken;
}

// A paging key moves the window as far as it asks, unless the window already
// stands at that end of the book. Lines repeated in the book make the top
// line's index ambiguous: such windows are not checked.
std::string brokenMove(const Step& step, const Shown& before, const Shown& after, int lineCount) {
    if (step.move == Move::Jump || before.top < 0 || after.top < 0) return {};
    const int moved = after.top - before.top;
    if (step.move == Move::Toggle) {
        if (moved == 0 || moved == -1) return {};
        return "the legend's toggle moved the window by " + std::to_string(moved) + " lines";
    }
    const int asked = step.lines == kWindowHeight ? before.rows : step.lines;
    const int room = step.move == Move::Forward ? std::max(0, lineCount - (before.top + before.rows)) : before.top;
    const int expected = std::min(asked, room);
    const int actual = step.move == Move::Forward ? moved : -moved;
    const bool mayStall = step.lines != kSomeLines || step.move == Move::Backward;
    if (actual == 0 && mayStall && (step.move == Move::Forward ? before.forwardMayStall : before.backwardMayStall))
        return {};
    const bool fine = step.lines == kSomeLines ? (room == 0 ? actual == 0 : actual >= 1 && actual <= room) : actual == expected;
    if (fine) return {};
    return std::string(step.move == Move::Forward ? "forward" : "back") + " by " +
           (step.lines == kSomeLines ? "some lines" : std::to_string(asked)) + " with " + std::to_string(room) +
           " lines of room moved the window by " + std::to_string(moved) + " lines (top line " +
           std::to_string(before.top + 1) + " -> " + std::to_string(after.top + 1) + ")";
}

struct FuzzFailure {
    std::string what;
};

class PagingFuzzTest : public ::testing::TestWithParam<BookCase> {
protected:
    void SetUp() override {
        book = GetParam().make();
        folder.copySampleBook();
        folder.write("taftxt.dat", book.book.bytes);
    }

    void fuzz(std::uint32_t seed, long stepCount) {
        std::vector<std::string> windowLines;
        for (const std::string& line : book.book.shownLines)
            windowLines.push_back(testing::rstrip(line.substr(0, std::min<std::size_t>(line.size(), TextScreen::kCols))));
        std::mt19937 rng(seed);
        long done = 0;
        int runs = 0;
        while (done < stepCount) {
            ++runs;
            std::vector<Step> steps;
            for (long i = 0; i < std::min(kStepsPerRun, stepCount - done); ++i) steps.push_back(nextStep(rng, book.pages));
            // The key that opens each step, counted over the run.
            std::vector<long> firstKeys;
            VirtualMachine vm;
            Session s(vm, folder.path());
            vm.setCommandTail("Reader");
            vm.pause(1);
            vm.pressKey('x');  // leaves the title screen
            vm.pause(3);
            long keys = 1;
            for (const Step& step : steps) {
                firstKeys.push_back(keys + 1);
                for (const FuzzKey& key : step.keys) {
                    vm.pressStroke(key.stroke);
                    vm.pause(key.pauseAfter);
                    ++keys;
                }
            }
            std::optional<Shown> before;
            vm.setKeyObserver([&] {
                // The key about to go in opens a step: the one before has run its course.
                const long next = vm.keysDelivered() + 1;
                const auto at = std::lower_bound(firstKeys.begin(), firstKeys.end(), next);
                if (at == firstKeys.end() || *at != next) return;
                std::string broken = testing::brokenSessionRule(s);
                if (broken.empty()) broken = brokenWindow(s, windowLines);
                if (broken.empty()) broken = testing::brokenHeaderPageRule(s, book.pages);
                const Shown now = shownPlace(s, windowLines);
                if (broken.empty() && before && at != firstKeys.begin())
                    broken = brokenMove(steps[static_cast<std::size_t>(at - firstKeys.begin() - 1)], *before, now,
                                        static_cast<int>(book.book.shownLines.size()));
                if (!broken.empty()) throw FuzzFailure{broken};
                before = now;
            });
            std::string failure;
            try {
                const ProgramEnd end = runReader(s);
                failure = "the reader ended: " + end.message;
            } catch (const ScriptExhausted&) {
            } catch (const FuzzFailure& f) {
                failure = f.what;
            }
            if (failure.empty()) failure = testing::brokenSessionRule(s);
            if (failure.empty()) failure = brokenWindow(s, windowLines);
            if (failure.empty()) failure = testing::brokenHeaderPageRule(s, book.pages);
            if (!failure.empty()) {
                ADD_FAILURE() << report(failure, seed, runs, steps, firstKeys, vm, s);
                return;
            }
            done += static_cast<long>(steps.size());
        }
    }

    // The whole stream of the failing run, so that it can be repeated and cut down.
    static std::string report(const std::string& failure, std::uint32_t seed, int run, const std::vector<Step>& steps,
                              const std::vector<long>& firstKeys, const VirtualMachine& vm, const Session& s) {
        std::ostringstream out;
        out << failure << "\n  seed " << seed << ", run " << run << ", steps:";
        for (std::size_t i = 0; i < steps.size() && firstKeys[i] <= vm.keysDelivered(); ++i) {
            out << (i % 12 == 0 ? "\n   " : "") << ' ';
            for (std::size_t k = 0; k < steps[i].keys.size(); ++k) out << (k ? "," : "") << steps[i].keys[k].name;
        }
        out << "\n  blockOffset " << s.book.blockOffset << ", nextLine " << s.view.nextLine << ", lineCount " << s.book.lineCount
            << ", movingBack " << s.view.movingBack.value() << "\n  screen:\n";
        for (int r = 1; r <= TextScreen::kRows; ++r) out << "  |" << vm.row(r) << "|\n";
        return out.str();
    }

    testing::ScratchFolder folder;
    PagingBook book;
};

TEST_P(PagingFuzzTest, RandomPagingKeepsTheWindowWhole) {
    std::uint32_t index = 0;
    while (std::string(kBooks[index].name) != GetParam().name) ++index;
    const auto seed = static_cast<std::uint32_t>(testing::fuzzSetting("RTAF_FUZZ_SEED", kDefaultSeed)) + index;
    fuzz(seed, testing::fuzzSetting("RTAF_FUZZ_KEYS", kDefaultStepsPerBook));
}

INSTANTIATE_TEST_SUITE_P(Books, PagingFuzzTest, ::testing::ValuesIn(kBooks),
                         [](const ::testing::TestParamInfo<BookCase>& book) { return book.param.name; });

}  // namespace
}  // namespace rtaf
