// The whole reader on the virtual machine: start, name, bookmark, paging,
// quitting, driven by key scripts.
#include <gtest/gtest.h>

#include <optional>

#include "book_builder.h"
#include "bookmarks/bookmark_file.h"
#include "platform/key_codes.h"
#include "reader_fixture.h"
#include "session/reader.h"

namespace rtaf {
namespace {

using testing::rstrip;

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
    std::optional<ProgramEnd> run() {
        try {
            return runReader(session);
        } catch (const ScriptExhausted&) {
            return std::nullopt;
        }
    }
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
    EXPECT_EQ(session.readerName, "Reader");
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
        machine.setCommandTail("ns Quiet");
        machine.pause(1);
        machine.pressKey('x');
        machine.pause(3);
        machine.pressStroke(c.key);
        machine.pause(1);  // the message is up for three seconds: stop in the middle
        machine.setIdleAllowance(0);
        try {
            runReader(s);
        } catch (const ScriptExhausted&) {
        }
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
    const std::int32_t stoppedAt = session.positionOffset;

    // The next start with the name on the command line offers the bookmark.
    VirtualMachine machine2;
    Session again(machine2, folder.path());
    machine2.setCommandTail("SAMPLE");
    machine2.pause(1);
    machine2.pressKey('x');
    machine2.pause(2);
    machine2.pressKey('y');
    machine2.pause(1);
    try {
        runReader(again);
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(again.readerName, "Sample");
    EXPECT_TRUE(again.bookmarkFound);
    EXPECT_EQ(again.bookmarkRecord, 1);
    // Resumed 240 bytes before where the reader stopped.
    EXPECT_EQ(again.blockOffset, stoppedAt - 240);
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
    EXPECT_EQ(session.readerName, "Anonymous");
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

TEST_F(ReaderScenario, AltMHidesAndShowsTheLegend) {
    startAs("sample");
    vm.pressAlt('m');
    vm.pressExtended(scan::kPgDn);
    vm.pause(1);
    EXPECT_FALSE(run().has_value());
    EXPECT_EQ(session.windowBottom, 25);
    // 24 lines were drawn: the bottom row shows line 26 + 24.
    EXPECT_EQ(rstrip(row(25)), book.shownLines[49]);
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
        try {
            end = runReader(s);
        } catch (const ScriptExhausted&) {
        }
        EXPECT_EQ(end.has_value(), c.ends) << c.mode << " " << c.answers;
        if (c.ends) {
            EXPECT_EQ(end->status, 0);
            EXPECT_NE(machine.row(24).find("May I set the screen to 80 columns? Y/n"), std::string::npos);
            EXPECT_EQ(machine.row(25)[0], 'n');
            continue;
        }
        EXPECT_EQ(bool(s.monoFlag), c.mono) << c.mode << " " << c.answers;
        // Header in bar colours of the scheme: black on white, or bright white on blue.
        EXPECT_EQ(machine.attrAt(1, 5), c.mono ? 0x70 : 0x1F) << c.mode;
        EXPECT_EQ(machine.attrAt(12, 1), c.mono ? 0x07 : 0x30) << c.mode;
    }
}

TEST_F(ReaderScenario, DecliningTheBookmarkStartsAtTheText) {
    folder.write(kBookmarkFileName,
                 encodeBookmark({"Sample", " 3", " 45", " 12", " 30000"}));
    vm.setCommandTail("sample");
    vm.pause(1);
    vm.pressKey('x');
    vm.pause(3);
    vm.pressKey('n');
    vm.pause(1);
    EXPECT_FALSE(run().has_value());
    EXPECT_TRUE(session.bookmarkFound);
    EXPECT_EQ(session.blockOffset, session.textStart);
    EXPECT_EQ(session.chapterNumber, 1);  // the chapter mark on the first page
    EXPECT_EQ(rstrip(row(24)), book.shownLines[25]);
}

// A stored place the book cannot have (beyond its end, at 0 or below, or
// numbers the counters cannot hold) resumes as a fresh start does: at the
// start of the text, with its chapter, page and line, not the record's.
TEST_F(ReaderScenario, AnUnusableBookmarkResumesAtTheStartOfTheText) {
    const auto startWith = [&](VirtualMachine& machine, Session& s, const BookmarkRecord& r, char answer) {
        folder.write(kBookmarkFileName, encodeBookmark(r));
        machine.setCommandTail("sample");
        machine.pause(1);
        machine.pressKey('x');
        machine.pause(3);
        machine.pressKey(static_cast<std::uint8_t>(answer));
        machine.pause(1);
        try {
            runReader(s);
        } catch (const ScriptExhausted&) {
        }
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
        EXPECT_TRUE(s.bookmarkFound) << name;
        EXPECT_EQ(s.blockOffset, s.textStart) << name;
        EXPECT_EQ(s.chapterNumber, session.chapterNumber) << name;
        EXPECT_EQ(s.pageNumber, session.pageNumber) << name;
        EXPECT_EQ(s.pageLine, session.pageLine) << name;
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

}  // namespace
}  // namespace rtaf
