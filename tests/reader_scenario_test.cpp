// The whole reader on the virtual machine: start, name, bookmark, paging,
// quitting, driven by key scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "app/command_keys.h"
#include "app/main_loop.h"
#include "app/reader.h"
#include "book/book.h"
#include "book/data_files.h"
#include "book_builder.h"
#include "bookmarks/bookmark_file.h"
#include "core/number_text.h"
#include "platform/key_codes.h"
#include "platform/key_decoder.h"
#include "reader_fixture.h"
#include "reader_invariants.h"
#include "reading/paging.h"
#include "ui/display.h"

namespace rtaf {
namespace {

using testing::rstrip;

// Scripts the keys that take a reader named on the command line (`commandTail`)
// past the title screen and the greeting's pause into the reading view.
void scriptOpening(VirtualMachine& vm, const std::string& commandTail) {
    vm.setCommandTail(commandTail);
    vm.pause(1);
    vm.pressKey('x');
    vm.pause(3);
}

// Runs the reader until it ends or its machine's key script is used up.
std::optional<ProgramEnd> runUntilScriptEnds(Session& s) {
    try {
        return runReader(s);
    } catch (const ScriptExhausted&) {
        return std::nullopt;
    }
}

class ReaderScenario : public testing::ReaderTest {
protected:
    ReaderScenario() {
        testing::BookLayout layout = testing::pagesOnly(12);
        layout.chapters = {{3, 1}, {400, 2}};
        book = testing::buildBook(layout);
        folder.write("taftxt.dat", book.bytes);
        folder.write("taftitle.ovl", "  THE AMBER FOLIO\r\n  a test title\r\n(not shown)\r\n");
    }
    // Runs the reader until it ends or the script is used up.
    std::optional<ProgramEnd> run() { return runUntilScriptEnds(session); }
    // Keys typed before a prompt appears are thrown away by it, so every step
    // waits a moment before its keys.
    void startAs(const std::string& typedName) {
        vm.pause(1);
        vm.pressKey('x');  // leaves the title screen
        vm.pause(1);
        vm.typeText(typedName);
        vm.pressKey(chr::kEnter);
        vm.pause(2);  // the greeting's pause
    }
    testing::Book book;
};

TEST_F(ReaderScenario, TypedNameIsGreetedAndTheFirstPageShown) {
    startAs("reader");
    vm.pause(1);
    EXPECT_FALSE(run().has_value());
    EXPECT_EQ(text(1, 5, 15), "THE AMBER FOLIO");
    EXPECT_NE(row(1).find("THE BINDER'S APPRENTICE"), std::string::npos);
    EXPECT_EQ(rstrip(row(24)), book.shownLines[25]);
    EXPECT_EQ(text(25, 9, 11), "F1=HELP  F2");
    EXPECT_EQ(session.record.readerName, "Reader");
    EXPECT_EQ(text(1, 70, 9), " 10:00am ");
}

TEST_F(ReaderScenario, MessagesForKeysThatCannotBeUsed) {
    struct Case {
        KeyStroke key;
        std::string message;
    } cases[] = {
        {{'a', 30, 0}, "Can't use ` a ' key."},
        {{chr::kTab, scan::kTab, 0}, "Can't use ` \t ' key."},
        {{0, scan::kLeft, 0}, "This key not programmed in Beta version."},
        {{0, scan::kRight, 0}, "This key not programmed in Beta version."},
        {{0, scan::kF10, 0}, "Can't use that key."},
        {{0, scan::kInsert, 0}, "Can't use that key."},
        {{0, scan::kCtrlHome, 0}, "Can't use that key."},
        {{0, scan::kAltX, shift::kAlt | shift::kLeftShift}, "Can't use that key."},
    };
    for (const auto& c : cases) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        scriptOpening(machine, "ns Quiet");
        machine.pressStroke(c.key);
        machine.pause(1);  // the message is up for three seconds: stop in the middle
        machine.setIdleAllowance(0);
        runUntilScriptEnds(s);
        std::string shown = machine.row(24).substr(4, c.message.size());
        // The tab character is stored as it is and shown as its glyph.
        EXPECT_EQ(shown, c.message) << c.message;
    }
}

TEST_F(ReaderScenario, SaveAndResumeTheBookmark) {
    startAs("sample");
    for (int i = 0; i < 5; ++i) vm.pressExtended(scan::kPgDn);
    vm.pressKey(chr::kEsc);
    vm.pause(1);
    vm.pressKey('y');
    const auto end = run();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    const std::string saved = folder.read(kBookmarkFileName);
    ASSERT_EQ(saved.size(), 36u);
    const BookmarkRecord record = decodeBookmark(saved);
    EXPECT_EQ(record.name, "Sample    ");
    const std::int32_t stoppedAt = session.view.positionOffset;

    // The next start with the name on the command line offers the bookmark.
    VirtualMachine machine2;
    Session again(machine2, folder.path());
    machine2.setCommandTail("SAMPLE");
    machine2.pause(1);
    machine2.pressKey('x');
    machine2.pause(2);
    machine2.pressKey('y');
    machine2.pause(1);
    runUntilScriptEnds(again);
    EXPECT_EQ(again.record.readerName, "Sample");
    EXPECT_TRUE(again.record.bookmarkFound);
    EXPECT_EQ(again.record.bookmarkRecord, 1);
    // Resumed 240 bytes before where the reader stopped.
    EXPECT_EQ(again.book.blockOffset, stoppedAt - 240);
}

TEST_F(ReaderScenario, AnonymousReaderQuitsWithoutABookmark) {
    vm.pause(1);
    vm.pressKey('x');
    vm.pause(1);
    vm.pressKey(chr::kEsc);  // cancels the name
    vm.pause(1);
    vm.pressKey('q');
    const auto end = run();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(session.record.readerName, "Anonymous");
    EXPECT_FALSE(std::filesystem::exists(folder / kBookmarkFileName));  // never made
}

TEST_F(ReaderScenario, AltXEndsAtOnceButNotWhileTheQuitQuestionIsUp) {
    startAs("sample");
    vm.pressKey('Q');
    vm.pause(1);
    vm.pressAlt('x');       // refused by the question: it is an ordinary key there
    vm.pause(1);
    vm.pressKey('n');       // back to reading
    vm.pause(1);
    vm.pressAlt('x', shift::kNumLock | shift::kScrollLock);
    const auto end = run();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    EXPECT_FALSE(std::filesystem::exists(folder / kBookmarkFileName));
}

// A flood of keys that cannot be used costs one alert: the keys typed with
// it are dropped, a key typed after it acts at once, and a hot key in the
// flood acts at once too.
TEST_F(ReaderScenario, AKeyFloodLeavesTheReaderListening) {
    struct Case {
        const char* name;
        bool altXInTheFlood;
    } cases[] = {{"q after the flood", false}, {"Alt+X in the flood", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualMachine machine;
        Session s(machine, folder.path());
        scriptOpening(machine, "sample");
        for (int i = 0; i < 100; ++i) machine.pressKey('a');
        if (c.altXInTheFlood) {
            machine.pressAlt('x');
            for (int i = 0; i < 20; ++i) machine.pressKey('a');
        } else {
            machine.pause(1);
            machine.pressKey('q');
        }
        machine.setIdleAllowance(1);
        std::optional<ProgramEnd> end;
        end = runUntilScriptEnds(s);
        // One alert of six tones for the flood, and one for "Quitting?"; the
        // hot key acts when the flood is dropped, before the tones.
        EXPECT_EQ(machine.tones().size(), c.altXInTheFlood ? 0u : 12u);
        EXPECT_LT(machine.elapsed(), 10.0);
        if (c.altXInTheFlood) {
            EXPECT_TRUE(end.has_value());
        } else {
            EXPECT_FALSE(end.has_value());
            EXPECT_NE(machine.row(13).find("book mark and exit, Yes/No?"), std::string::npos);
        }
    }
}

// A hot key typed behind more usable keys than the buffer holds acts at
// once: Alt+X ends the run before the forty line steps queued ahead of it.
TEST_F(ReaderScenario, AHotKeyBehindAFullBufferActsAtOnce) {
    auto linesMoved = [this](bool altX) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        scriptOpening(machine, "sample");
        std::int32_t start = 0;
        machine.setKeyObserver([&] {
            if (machine.keysDelivered() == 1) start = s.view.positionOffset;
        });
        for (int i = 0; i < 40; ++i) machine.pressExtended(scan::kDown);
        if (altX) machine.pressAlt('x');
        std::optional<ProgramEnd> end;
        end = runUntilScriptEnds(s);
        EXPECT_EQ(end.has_value(), altX);
        return s.view.positionOffset - start;
    };
    EXPECT_GT(linesMoved(false), 0);
    EXPECT_EQ(linesMoved(true), 0);
}

// q and n typed at once: the question comes and goes, and the reading view
// is as it was, with no trace of the box or the echo.
TEST_F(ReaderScenario, TheQuitQuestionAnsweredAtOnceLeavesTheViewClean) {
    auto screenAfter = [this](bool quitAndStay) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        scriptOpening(machine, "sample");
        machine.pressExtended(scan::kPgDn);
        if (quitAndStay) machine.typeText("qn");
        machine.setIdleAllowance(2);
        runUntilScriptEnds(s);
        std::vector<std::string> rows;
        for (int r = 2; r <= 25; ++r) rows.push_back(machine.row(r));
        EXPECT_FALSE(machine.screen().cursorVisible());
        return rows;
    };
    EXPECT_EQ(screenAfter(true), screenAfter(false));
}

// The reader's screen goes with the end, so what a save said about the
// bookmark comes back as the end's message; other ends say nothing.
TEST_F(ReaderScenario, TheEndRepeatsWhatTheSaveSaid) {
    struct Case {
        const char* name;
        std::string keys;
        std::string message;
    } cases[] = {
        {"saved on quitting", "qy", "Locating Book Mark at  1: 1\nSaving..."},
        {"quitting declined, then Alt+X", "qn", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder / kBookmarkFileName);
        VirtualMachine machine;
        Session s(machine, folder.path());
        scriptOpening(machine, "sample");
        machine.typeText(c.keys);
        machine.pause(3);
        machine.pressAlt('x');
        const std::optional<ProgramEnd> end = runUntilScriptEnds(s);
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->status, 0);
        EXPECT_EQ(end->message, c.message);
    }
}

// A name is kept as typed, in the screen's code page, with only a letter
// capitalised, whether typed at the prompt or given on the command line.
TEST_F(ReaderScenario, NamesAreKeptAsTypedInTheCodePage) {
    struct Case {
        const char* what;
        std::string commandTail;
        std::string typed;  // at the name prompt
        std::string stored;
        std::string greeting;
        bool foreignKey = false;  // a character the code page lacks typed after the name
    } cases[] = {
        {"a digit first, typed", "", "1abc", "1abc", "Thank you, 1abc."},
        {"a digit first, on the command line", "1abc", "", "1abc", "Welcome 1abc."},
        {"an accented letter typed", "", "\x82LAN", "\x90lan", "Thank you, \x90lan."},
        {"code page letters on the command line", "zo\x89", "", "Zo\x89", "Welcome Zo\x89."},
        {"a letter the code page lacks is refused", "", "zo", "Zo", "Thank you, Zo.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualMachine machine;
        Session s(machine, folder.path());
        machine.setCommandTail(c.commandTail);
        machine.pause(1);
        machine.pressKey('x');
        if (!c.typed.empty()) {
            machine.pause(1);
            machine.typeText(c.typed);
            if (c.foreignKey) {
                machine.pressStroke(kForeignKey);
                machine.pause(1);
            }
            machine.pressKey(chr::kEnter);
        }
        machine.setIdleAllowance(1);  // stop while the greeting is up
        runUntilScriptEnds(s);
        EXPECT_EQ(s.record.readerName, c.stored);
        EXPECT_EQ(machine.row(24).substr(4, c.greeting.size()), c.greeting);
        EXPECT_EQ(machine.tones().size(), c.foreignKey ? 6u : 0u);  // one alert for a refused key
    }
}

// The bookmark question stays on its row, answer and all, whatever the length
// of the name; what is shown of a long name is cut.
TEST_F(ReaderScenario, TheBookmarkQuestionFitsItsRowForLongNames) {
    for (const std::size_t length : {10u, 35u, 36u, 40u, 70u}) {
        SCOPED_TRACE(length);
        std::string name(length, 'q');
        name[0] = 'N';
        folder.write(kBookmarkFileName, encodeBookmark({name.substr(0, 10), " 1", " 2", " 3", " 30000"}));
        VirtualMachine machine;
        Session s(machine, folder.path());
        scriptOpening(machine, name);
        machine.pressKey('n');
        machine.setIdleAllowance(0.5);  // stop in the pause after the echo
        runUntilScriptEnds(s);
        EXPECT_EQ(s.record.readerName, name);
        const std::string bottom = machine.row(24);
        const std::size_t question = bottom.find(", Start at book mark? <Y/n> n");
        ASSERT_NE(question, std::string::npos) << bottom;
        EXPECT_EQ(bottom.substr(4, 8 + std::min<std::size_t>(length, 10)), "Welcome " + name.substr(0, std::min<std::size_t>(length, 10)));
        EXPECT_EQ(rstrip(machine.row(23)), "");  // nothing scrolled up
    }
}

TEST_F(ReaderScenario, AltMHidesAndShowsTheLegend) {
    startAs("sample");
    vm.pressAlt('m');
    vm.pressExtended(scan::kPgDn);
    vm.pause(1);
    EXPECT_FALSE(run().has_value());
    EXPECT_EQ(session.display.windowBottom, 25);
    // Line 27 came onto the row the legend left, then 24 lines were drawn.
    EXPECT_EQ(rstrip(row(25)), book.shownLines[50]);
}

// Key scripts run from the first page (lines 4 to 26 of the book on rows 2
// to 24). Whatever the legend and the boxes did meanwhile, the window ends on
// consecutive lines of the book with the expected one on top, and nothing of
// a closed box or message stays behind.
TEST_F(ReaderScenario, TheWindowAlwaysShowsConsecutiveLines) {
    folder.write("tafhelp.txt", "Help for the reader\r\nSpace pages on\r\n");
    const KeyStroke altM{0, scan::kAltM, shift::kAlt};
    const KeyStroke space{' ', 57, 0};
    const KeyStroke up{0, scan::kUp, 0};
    const KeyStroke pgUp{0, scan::kPgUp, 0};
    const KeyStroke pgDn{0, scan::kPgDn, 0};
    const KeyStroke home{0, scan::kHome, 0};
    const KeyStroke esc{chr::kEsc, scan::kEsc, 0};
    const KeyStroke f1{0, scan::kF1, 0};
    const KeyStroke f2{0, scan::kF2, 0};
    struct Case {
        const char* name;
        std::vector<KeyStroke> keys;
        int topLine;   // book line expected on row 2
        int page = 0;  // page expected in the header, 0 when not asked
    } cases[] = {
        {"hide, Space", {altM, space}, 5},
        {"hide, Space, show, Up", {altM, space, altM, up}, 4},
        {"hide, show", {altM, altM}, 4},
        {"hide, show, PgDn", {altM, altM, pgDn}, 27},
        {"back, hide, Space", {pgDn, up, up, altM, space}, 26},
        {"back, hide, Space, show, Space", {pgDn, up, altM, space, altM, space}, 28},
        {"PgUp at the top", {pgUp, pgUp, pgUp, pgUp}, 1, 1},
        {"PgUp at the top, then Space", {pgUp, pgUp, pgUp, pgUp, space}, 2, 1},
        {"Up and Home at the top", {pgUp, up, home, up, space}, 2, 1},
        {"hide, PgUp at the top, show, Space", {altM, pgUp, pgUp, altM, space}, 2, 1},
        {"tools menu: show and hide inside it", {altM, f2, altM, esc}, 4},
        {"tools menu: hide inside it", {f2, altM, esc}, 4},
        {"go-to prompt: hide inside it", {f2, {'3', 4, 0}, altM, esc}, 4},
        {"go-to prompt cancelled", {f2, {'3', 4, 0}, esc}, 4},
        {"quit question: hide inside it", {{'q', 16, 0}, altM, {'n', 49, 0}}, 4},
        {"help: hide and show inside it", {f1, altM, altM, esc}, 4},
    };
    for (const Case& c : cases) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        scriptOpening(machine, "Reader");
        for (const KeyStroke& key : c.keys) {
            machine.pressStroke(key);
            machine.pause(1);
        }
        runUntilScriptEnds(s);
        EXPECT_EQ(testing::brokenWindowRule(s, book.shownLines), "") << c.name;
        EXPECT_EQ(rstrip(machine.row(2)), book.shownLines[static_cast<std::size_t>(c.topLine - 1)]) << c.name;
        EXPECT_EQ(testing::brokenSessionRule(s), "") << c.name;
        if (c.page > 0) {
            EXPECT_EQ(machine.row(1).substr(59, 5), numberText(c.page) + "   ") << c.name;
        }
    }
}

// A cancelled prompt or section screen leaves the reading place where it was,
// the first time as every other time.
TEST_F(ReaderScenario, CancelledScreensLeaveTheReadingPlace) {
    const KeyStroke f2{0, scan::kF2, 0};
    const KeyStroke esc{chr::kEsc, scan::kEsc, 0};
    const struct {
        const char* name;
        std::vector<KeyStroke> keys;
        double pause;  // between the keys
    } cases[] = {
        {"go-to prompt", {f2, {'3', 4, 0}, esc}, 1},
        {"contents", {{0, scan::kF3, 0}, esc}, 1},
        // The second key cuts the menu's echo short, the third cancels the prompt.
        {"go-to prompt, typed ahead", {f2, {'3', 4, 0}, {' ', 57, 0}, esc}, 0.2},
        // F3 cuts the closed menu's pause short and is kept for the contents.
        {"tools menu, contents typed ahead", {f2, esc, {0, scan::kF3, 0}, esc}, 0.2},
    };
    for (const auto& c : cases) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        scriptOpening(machine, "Reader");
        std::int32_t before = 0;
        machine.setKeyObserver([&] {
            if (machine.keysDelivered() == 1) before = s.view.positionOffset;
        });
        for (const KeyStroke& key : c.keys) {
            machine.pressStroke(key);
            machine.pause(c.pause);
        }
        machine.pause(1);
        runUntilScriptEnds(s);
        EXPECT_EQ(s.view.nextLine, 27) << c.name;
        EXPECT_NE(before, 0) << c.name;
        EXPECT_EQ(s.view.positionOffset, before) << c.name;
    }
}

// The star that twinkles on the title screen puts back the title text it
// covered, while it twinkles and once a key has ended the title screen.
// Hiding and showing the legend moves neither the title nor the name prompt.
TEST_F(ReaderScenario, TheTitleStarLeavesTheTitleWhole) {
    std::string title;
    std::vector<std::string> lines;
    for (int k = 0; k < 23; ++k) {
        std::string line;
        for (int col = 0; col < 79; ++col) line.push_back(static_cast<char>('a' + (k + col) % 26));
        lines.push_back(line);
        title += line + "\r\n";
    }
    folder.write("taftitle.ovl", title + "(not shown)\r\n");
    for (const bool keyPressed : {false, true}) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        machine.pause(10);  // about thirty stars come and go
        machine.pressAlt('m');
        machine.pause(10);
        machine.pressAlt('m');
        machine.pause(10);
        if (keyPressed) {
            machine.pressKey('x');  // the name prompt follows, the title stays above it
            machine.pause(1);
            machine.pressAlt('m');
            machine.pressAlt('m');
            machine.typeText("ab");
        }
        machine.pause(1);
        machine.setIdleAllowance(keyPressed ? 1 : 0.5);
        runUntilScriptEnds(s);
        for (int row = 1; row <= 22; ++row) {
            std::string shown = machine.row(row).substr(0, 79);
            if (!keyPressed) {
                // The star that is up now may stand in one cell.
                const auto star = shown.find('\x0f');
                if (star != std::string::npos) shown[star] = lines[static_cast<std::size_t>(row - 1)][star];
            }
            EXPECT_EQ(shown, lines[static_cast<std::size_t>(row - 1)]) << "row " << row << (keyPressed ? " after the key" : "");
        }
        if (keyPressed) {
            EXPECT_EQ(machine.row(24).substr(4, 22), "Please enter your name");
            EXPECT_EQ(machine.row(24).substr(30, 2), "ab");
        }
    }
}

// A go-to that lands on the book's last lines: every row still shows a line,
// the window ending on the book's last line, the header names a page of the
// book, and the reader can page back from there.
TEST_F(ReaderScenario, AGoToOnTheLastLinesFillsTheWindow) {
    startAs("reader");
    vm.pressExtended(scan::kF2);
    vm.pause(1);
    vm.pressKey('6');
    vm.pause(1);
    vm.typeText("L00716");
    vm.pressKey(chr::kEnter);
    vm.pause(2);
    run();
    EXPECT_EQ(testing::brokenWindowRule(session, book.shownLines), "");
    EXPECT_EQ(rstrip(row(24)), book.shownLines.back());
    EXPECT_EQ(testing::brokenHeaderPageRule(session, 12), "");
    EXPECT_EQ(text(1, 60, 5), numberText(12) + "  ");

    const std::string top = row(2);
    backwardStep(session, 1);
    EXPECT_EQ(row(3), top);
    EXPECT_EQ(testing::brokenWindowRule(session, book.shownLines), "");
    backwardStep(session, 23);
    forwardPage(session);
    EXPECT_EQ(testing::brokenWindowRule(session, book.shownLines), "");
    EXPECT_EQ(rstrip(row(24)), book.shownLines.back());
    EXPECT_EQ(testing::brokenHeaderPageRule(session, 12), "");
}

// Paging at the borders of text blocks and at the ends of the book, in books
// of long and of many short lines: the window keeps showing consecutive lines
// and the header a page of the book.
TEST_F(ReaderScenario, PagingAtBlockBordersAndBookEndsKeepsTheWindowWhole) {
    const KeyStroke pgDn{0, scan::kPgDn, 0};
    const KeyStroke up{0, scan::kUp, 0};
    const KeyStroke down{0, scan::kDown, 0};
    const KeyStroke end{0, scan::kEnd, 0};
    const KeyStroke altM{0, scan::kAltM, shift::kAlt};
    auto repeated = [](KeyStroke key, int times) { return std::vector<KeyStroke>(static_cast<std::size_t>(times), key); };
    auto then = [](std::vector<KeyStroke> keys, const std::vector<KeyStroke>& more) {
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    // F2, a go-to choice, the number, Enter.
    auto goTo = [](char choice, const std::string& number) {
        std::vector<KeyStroke> keys = {{0, scan::kF2, 0}, {static_cast<std::uint8_t>(choice), scanCodeOfChar(static_cast<std::uint8_t>(choice)), 0}};
        for (const char c : number) keys.push_back({static_cast<std::uint8_t>(c), scanCodeOfChar(static_cast<std::uint8_t>(c)), 0});
        keys.push_back({chr::kEnter, scan::kEnter, 0});
        return keys;
    };
    testing::BookLayout shortLines = testing::pagesOnly(30);
    shortLines.padding = 0;  // more line ends in a block than its index holds
    testing::BookLayout chapterOnSecondLine = testing::pagesOnly(2);
    chapterOnSecondLine.chapters = {{2, 1}};
    chapterOnSecondLine.titles = {{1, session.book.chapterTable[1].title}};
    testing::BookLayout onePage = testing::pagesOnly(1);
    testing::BookLayout onePageWithChapter = onePage;
    onePageWithChapter.chapters = chapterOnSecondLine.chapters;
    onePageWithChapter.titles = chapterOnSecondLine.titles;
    struct Case {
        const char* name;
        testing::BookLayout layout;
        std::vector<KeyStroke> keys;
    } cases[] = {
        {"End after paging back across a block border", testing::pagesOnly(12),
         then(then(repeated(pgDn, 20), repeated(up, 30)), {end})},
        {"back across a block border of short lines after a go-to", shortLines,
         then(goTo('4', "29"), {down, up, up, up})},
        {"go to the last page of short lines", shortLines, goTo('4', "30")},
        {"go to a chapter on the text's second line", chapterOnSecondLine, goTo('3', "1")},
        {"back from the last page mark", onePage, {end, end, up}},
        {"legend shown again on the last page mark", onePage, {altM, end, end, altM}},
        {"go to a chapter after moving back", onePageWithChapter, then({pgDn, up}, goTo('3', "1"))},
    };
    for (const Case& c : cases) {
        const testing::Book caseBook = testing::buildBook(c.layout);
        folder.write("taftxt.dat", caseBook.bytes);
        VirtualMachine machine;
        Session s(machine, folder.path());
        machine.setCommandTail("Reader");
        machine.pause(1);
        machine.pressKey('x');
        machine.pause(3);
        for (const KeyStroke& key : c.keys) {
            machine.pressStroke(key);
            machine.pause(1);
        }
        try {
            runReader(s);
        } catch (const ScriptExhausted&) {
        }
        EXPECT_EQ(testing::brokenWindowRule(s, caseBook.shownLines), "") << c.name;
        EXPECT_EQ(testing::brokenHeaderPageRule(s, c.layout.pages), "") << c.name;
    }
}

// A book shorter than the window stands at the window's foot with blank rows
// above it; a go-to anywhere in it must leave that same view, not draw the
// lines again under the ones already shown.
TEST_F(ReaderScenario, AGoToInABookShorterThanTheWindowKeepsItsView) {
    testing::BookLayout shortBook = testing::pagesOnly(1);
    shortBook.linesPerPage = 12;
    shortBook.chapters = {{2, 1}};
    shortBook.titles = {{1, session.book.chapterTable[1].title}};
    const testing::Book caseBook = testing::buildBook(shortBook);
    folder.write("taftxt.dat", caseBook.bytes);
    auto windowAfter = [&](bool legendHidden, const std::string& goTo) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        machine.setCommandTail("Reader");
        machine.pause(1);
        machine.pressKey('x');
        machine.pause(3);
        if (legendHidden) {
            machine.pressAlt('m');
            machine.pause(1);
        }
        if (!goTo.empty()) {
            machine.pressExtended(scan::kF2);
            machine.pause(1);
            for (const char c : goTo) {
                machine.pressKey(static_cast<std::uint8_t>(c));
                machine.pause(1);
            }
            machine.pressKey(chr::kEnter);
            machine.pause(2);
        }
        try {
            runReader(s);
        } catch (const ScriptExhausted&) {
        }
        EXPECT_EQ(testing::brokenHeaderPageRule(s, shortBook.pages), "") << goTo;
        std::vector<std::string> rows;
        for (int row = kWindowTop; row <= s.display.windowBottom; ++row) rows.push_back(rstrip(s.display.screen.rowText(row)));
        return rows;
    };
    // With the legend hidden its row stays blank below the book: no line is
    // left to fill it.
    for (const bool legendHidden : {false, true}) {
        const std::vector<std::string> opened = windowAfter(legendHidden, "");
        ASSERT_EQ(opened.front(), "");
        ASSERT_EQ(opened[opened.size() - (legendHidden ? 2 : 1)], rstrip(caseBook.shownLines.back()));
        // Chapter 1, on the text's second line, and page 1.
        for (const std::string goTo : {"31", "41"})
            EXPECT_EQ(windowAfter(legendHidden, goTo), opened) << goTo << (legendHidden ? " legend hidden" : "");
    }
}

// A quiet message covers the bottom row for three seconds; the legend hidden
// or shown meanwhile must neither keep the message in the text nor show a
// line twice.
TEST_F(ReaderScenario, LegendToggledDuringAQuietMessage) {
    for (const bool hiddenBefore : {false, true}) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        scriptOpening(machine, "NS Reader");
        if (hiddenBefore) {
            machine.pressAlt('m');
            machine.pause(1);
        }
        machine.pressKey('a');
        machine.pause(1);
        machine.pressAlt('m');
        machine.pause(4);
        runUntilScriptEnds(s);
        EXPECT_EQ(testing::brokenWindowRule(s, book.shownLines), "") << hiddenBefore;
        EXPECT_EQ(rstrip(machine.row(2)), book.shownLines[3]) << hiddenBefore;
        if (hiddenBefore) {
            EXPECT_EQ(machine.row(25).substr(8, 7), "F1=HELP");
        } else {
            EXPECT_EQ(rstrip(machine.row(25)), book.shownLines[26]);
        }
    }
}

TEST_F(ReaderScenario, MissingBookFileEndsWithAClearMessage) {
    std::filesystem::remove(folder / "taftxt.dat");
    startAs("sample");
    const auto end = run();
    ASSERT_TRUE(end.has_value());
    EXPECT_NE(end->status, 0);
    EXPECT_NE(end->message.find("taftxt.dat"), std::string::npos);
}


TEST_F(ReaderScenario, VideoModesDecideTheQuestionsAndTheScheme) {
    struct Case {
        int mode;
        std::string answers;  // to the 80-column and the colour question
        bool ends;
        bool mono;
    } cases[] = {
        {3, "", false, false}, {7, "", false, true}, {15, "", false, true},
        {1, "n", true, false}, {1, "yn", false, true}, {0, "yy", false, false},
    };
    for (const auto& c : cases) {
        VirtualMachine machine;
        Session s(machine, folder.path());
        machine.setVideoMode(c.mode);
        machine.setCommandTail("Reader");
        for (char answer : c.answers) {
            machine.pause(4);
            machine.pressKey(static_cast<std::uint8_t>(answer));
        }
        machine.pause(2);
        machine.pressKey('x');
        machine.pause(3);
        std::optional<ProgramEnd> end;
        end = runUntilScriptEnds(s);
        EXPECT_EQ(end.has_value(), c.ends) << c.mode << " " << c.answers;
        if (c.ends) {
            EXPECT_EQ(end->status, 0);
            EXPECT_NE(machine.row(24).find("May I set the screen to 80 columns? Y/n"), std::string::npos);
            EXPECT_EQ(machine.row(25)[0], 'n');
            continue;
        }
        EXPECT_EQ(bool(s.display.monoFlag), c.mono) << c.mode << " " << c.answers;
        // Header in bar colours of the scheme: black on white, or bright white on blue.
        EXPECT_EQ(machine.attrAt(1, 5), c.mono ? 0x70 : 0x1F) << c.mode;
        EXPECT_EQ(machine.attrAt(12, 1), c.mono ? 0x07 : 0x30) << c.mode;
    }
}

TEST_F(ReaderScenario, DecliningTheBookmarkStartsAtTheText) {
    folder.write(kBookmarkFileName,
                 encodeBookmark({"Sample", " 3", " 45", " 12", " 30000"}));
    scriptOpening(vm, "sample");
    vm.pressKey('n');
    vm.pause(1);
    EXPECT_FALSE(run().has_value());
    EXPECT_TRUE(session.record.bookmarkFound);
    EXPECT_EQ(session.book.blockOffset, kTextStart);
    EXPECT_EQ(session.view.chapterNumber, 1);  // the chapter mark on the first page
    EXPECT_EQ(rstrip(row(24)), book.shownLines[25]);
}

// A stored place the book cannot have (beyond its end, at 0 or below, or
// numbers the counters cannot hold) resumes as a fresh start does: at the
// start of the text, with its chapter, page and line, not the record's.
TEST_F(ReaderScenario, AnUnusableBookmarkResumesAtTheStartOfTheText) {
    const auto startWith = [&](VirtualMachine& machine, Session& s, const BookmarkRecord& r, char answer) {
        folder.write(kBookmarkFileName, encodeBookmark(r));
        scriptOpening(machine, "sample");
        machine.pressKey(static_cast<std::uint8_t>(answer));
        machine.pause(1);
        runUntilScriptEnds(s);
    };
    startWith(vm, session, {"Sample", " 3", " 45", " 12", " 30000"}, 'n');
    const std::string header = text(1, 24, 46);

    const BookmarkRecord cases[] = {
        {"Sample", " 1", " 195", " 30", " 999999"},
        {"Sample", " 1", " 195", " 30", " 0"},
        {"Sample", " 1", " 195", " 30", "-700"},
        {"Sample", " 99999", " 70000", " 999999", " 30000"},
    };
    for (const BookmarkRecord& r : cases) {
        const std::string name = r.chapter + r.page + r.line + r.position;
        VirtualMachine machine;
        Session s(machine, folder.path());
        startWith(machine, s, r, 'y');
        EXPECT_TRUE(s.record.bookmarkFound) << name;
        EXPECT_EQ(s.book.blockOffset, kTextStart) << name;
        EXPECT_EQ(s.view.chapterNumber, session.view.chapterNumber) << name;
        EXPECT_EQ(s.view.pageNumber, session.view.pageNumber) << name;
        EXPECT_EQ(s.view.pageLine, session.view.pageLine) << name;
        EXPECT_EQ(machine.row(1).substr(23, 46), header) << name;
    }
}

TEST_F(ReaderScenario, CommandLineHelpEndsBeforeTheScreenIsSetUp) {
    vm.setCommandTail("/?");
    const auto end = run();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    EXPECT_NE(end->message.find("COMMAND LINE ARGUMENTS"), std::string::npos);
    EXPECT_EQ(text(22, 5, 36), " Please restart with your options...");
}

// F3 over the sample book's reading view, then back to reading.
class SectionScenario : public testing::ReaderTest {
protected:
    SectionScenario() {
        folder.copySampleBook();
        testing::startReadingView(session);
    }
};

TEST_F(SectionScenario, LeavingContinuesTheReadingViewAtTheReadersPlace) {
    // The line below the reader's window, which Space must bring next.
    const std::string book = folder.read(kBookFileName);
    std::string next;
    for (auto i = static_cast<std::size_t>(session.view.positionOffset - 1); book[i] != '\r'; ++i) {
        const auto b = static_cast<unsigned char>(book[i]);
        if (b >= 32 && b <= 125) next.push_back(book[i]);
    }
    next = rstrip(next);
    const std::int16_t chapter = session.view.chapterNumber;
    vm.pressExtended(scan::kPgDn);
    vm.pressKey(chr::kEsc);
    vm.pause(1);
    vm.pressKey(' ');
    vm.setIdleAllowance(0);
    handleFunctionKey(session, 3);
    EXPECT_EQ(text(24, 5, 11), "Any key... ");
    EXPECT_EQ(session.view.chapterNumber, chapter);
    EXPECT_NE(row(1).find(session.book.chapterTable[static_cast<std::size_t>(chapter)].title), std::string::npos);
    EXPECT_EQ(text(25, 9, 7), "F1=HELP");
    try {
        for (;;) mainLoopPass(session);
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(rstrip(row(24)), next);
    EXPECT_EQ(rstrip(row(23)), "    Any key...");
}

using CommandWordScenario = testing::ReaderTest;

TEST_F(CommandWordScenario, CommandWordPrintsInsteadOfReading) {
    folder.write("taftxt.dat", "only line\r\n");
    vm.setCommandTail("mono doprntaf");
    const ProgramEnd end = runReader(session);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(vm.printedLines(), std::vector<std::string>{"only line"});
    EXPECT_TRUE(session.display.monoFlag);
}

}  // namespace
}  // namespace rtaf
