// The real program in a real terminal: tmux runs build/RTAF in a scratch
// folder with the sample book; keys go in with send-keys and the screen comes
// back with capture-pane. Each step waits for the screen it expects.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tmux_fixture.h"

namespace rtaf {
namespace {

using testing::shellQuoted;

class TerminalTest : public testing::TmuxTest {
protected:
    // Runs the reader with `arguments` from a script that notes the terminal
    // modes before and after and the exit status.
    void start(const std::string& arguments, const std::string& environment = "") {
        const std::string status = (folder / "status").string();
        openRun("stty -g > stty-before; " + environment + " TERM=xterm-256color " + shellQuoted(RTAF_BINARY) + " " +
                arguments + "; s=$?; stty -g > stty-after; stty -a > stty; echo $s > " + shellQuoted(status) +
                "; sleep 60");
    }
    // Ends the tmux session of the last run, so that the next run starts afresh.
    void stop() {
        closeRun();
        std::filesystem::remove(folder / "status");
    }
};

TEST_F(TerminalTest, ReadsPagesAndQuitsSavingTheBookmark) {
    start("");
    std::string shown = waitFor("Any key...");
    EXPECT_NE(shown.find("\u2554"), std::string::npos);  // the title's frame as box glyphs
    keys("x");
    waitFor("Please enter your name");
    keys("Tester Enter");
    shown = waitFor("F1=HELP");
    EXPECT_NE(shown.find("THE BINDER'S APPRENTICE"), std::string::npos);
    EXPECT_NE(shown.find("Tobias Wren"), std::string::npos);
    keys("PageDown");
    keys("F1");
    shown = waitFor("PgUp, PgDn or Esc");
    EXPECT_NE(shown.find("\u25c4HELP\u25ba"), std::string::npos);
    keys("Escape");
    waitGone("PgUp, PgDn or Esc");
    keys("F3");
    waitFor("F3 to return...");
    keys("Escape");
    waitFor("Any key...");
    keys("q");
    waitFor("book mark and exit, Yes/No?");
    keys("y");
    EXPECT_EQ(waitForExit(), "0");
    const std::string bookmark = folder.read("TAFINI.DAT");
    ASSERT_EQ(bookmark.size(), 36u);
    EXPECT_EQ(bookmark.substr(0, 10), "Tester    ");
    // The terminal is given back in its normal modes.
    const std::string stty = folder.read("stty");
    EXPECT_NE(stty.find(" icanon"), std::string::npos);
    EXPECT_NE(stty.find(" echo"), std::string::npos);
    expectTerminalAsBefore();

    // The next start offers the bookmark and resumes there.
    stop();
    start("tester");
    waitFor("Any key...");
    keys("x");
    waitFor("Start at book mark? <Y/n>");
    keys("y");
    shown = waitFor("F1=HELP");
    EXPECT_EQ(shown.find("Tobias Wren came to Tanners Row"), std::string::npos);
    keys("M-m");
    waitGone("F1=HELP");
    keys("M-x");
    EXPECT_EQ(waitForExit(), "0");
    expectTerminalAsBefore();
}

// Names in UTF-8, on the command line and typed at the prompt, come in as the
// letters of the screen's code page; a character it lacks is a '?' on the
// command line and a refused key at the prompt.
TEST_F(TerminalTest, UnicodeNamesBecomeCodePageLetters) {
    struct Case {
        const char* what;
        std::string arguments;
        std::string typed;  // sent literally at the name prompt
        std::string greeting;
        std::string stored;  // the bookmark's name field, code page 437
    } cases[] = {
        {"on the command line", "zo\u00EB", "", "Welcome Zo\u00EB.", "Zo\x89"},
        {"a character the code page lacks", "zo\u20AC", "", "Welcome Zo?.", "Zo?"},
        {"typed", "", "\u00E9lan\u20AC", "Thank you, \u00C9lan.", "\x90lan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stop();
        std::filesystem::remove(folder / "TAFINI.DAT");
        start(shellQuoted(c.arguments));
        waitFor("Any key...");
        keys("x");
        if (!c.typed.empty()) {
            waitFor("Please enter your name");
            keys("-l " + shellQuoted(c.typed));
            // A refused key drops what was typed with it: Enter comes after the alert.
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            keys("Enter");
        }
        waitFor(c.greeting);
        waitFor("F1=HELP");
        keys("q");
        waitFor("book mark and exit, Yes/No?");
        keys("y");
        EXPECT_EQ(waitForExit(), "0");
        EXPECT_EQ(folder.read("TAFINI.DAT").substr(0, c.stored.size()), c.stored);
    }
}

TEST_F(TerminalTest, AltXEndsAtOnceAndEscActsQuickly) {
    start("Reader");
    waitFor("Any key...");
    keys("Escape");  // Esc alone leaves the title screen like any key
    waitFor("Welcome Reader.");
    waitFor("F1=HELP");
    keys("M-x");
    EXPECT_EQ(waitForExit(), "0");
    EXPECT_EQ(folder.read("TAFINI.DAT"), "");
    expectTerminalAsBefore();
}

TEST_F(TerminalTest, MonochromeSchemeWithNoColor) {
    start("Reader", "NO_COLOR=1");
    waitFor("Any key...");
    keys("x");
    waitFor("F1=HELP");
    const std::string shown = screen(true);
    // No background colour escapes in the monochrome scheme.
    EXPECT_EQ(shown.find("\x1b[46m"), std::string::npos);
    keys("M-x");
    EXPECT_EQ(waitForExit(), "0");
}


TEST_F(TerminalTest, BatchPrintingCopiesTheBookToThePrinterFileByteForByte) {
    start("DOPRNTAF", "RTAF_PRINTER=" + shellQuoted((folder / "out.prn").string()));
    EXPECT_EQ(waitForExit(60), "0");
    // The sample book's lines all end in CR LF, as printed lines do.
    EXPECT_EQ(folder.read("out.prn"), folder.read("taftxt.dat"));
}

TEST_F(TerminalTest, CommandLineHelpStaysReadableAfterTheEnd) {
    start("/?");
    EXPECT_EQ(waitForExit(), "0");
    expectTerminalAsBefore();
    const std::string shown = waitFor("Please restart with your options...");
    EXPECT_NE(shown.find("COMMAND LINE ARGUMENTS"), std::string::npos);
}


// The terminal's rows as the screen showed them.
std::vector<std::string> rowsOf(const std::string& shown) {
    std::vector<std::string> rows;
    std::istringstream in(shown);
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
}

// 80 x 24, the usual size of a new terminal: the key legend is left out
// while it is shown, the header while the legend is hidden and the bottom
// row holds the text, the prompts and the messages.
TEST_F(TerminalTest, ATerminalOf80x24ShowsEveryRowTheReaderNeeds) {
    terminalRows = 24;
    start("NS");
    waitFor("Any key...");
    keys("M-m");  // hidden before the name prompt, which then takes row 25
    keys("x");
    waitFor("Please enter your name");
    keys("Tester Enter");
    std::string shown = waitFor("Tobias Wren");
    std::vector<std::string> rows = rowsOf(shown);
    ASSERT_EQ(rows.size(), 24u) << shown;
    EXPECT_EQ(rows.front().find("THE AMBER FOLIO"), std::string::npos) << shown;
    const std::string bottomLine = rows.back();
    EXPECT_NE(bottomLine.find_first_not_of(' '), std::string::npos) << shown;
    keys("a");
    shown = waitFor("Can't use ` a ' key.");
    EXPECT_EQ(rowsOf(shown).back().find("Can't use"), 4u) << shown;
    EXPECT_EQ(rowsOf(waitFor(bottomLine)).back(), bottomLine);
    // The cursor moves up with the rows: it stands in the go-to field.
    keys("F2");
    waitFor("TOOLS MENU");
    keys("3");
    shown = waitFor("Please type Chapter Number");
    EXPECT_NE(rowsOf(shown)[11].find("Please type Chapter Number"), std::string::npos) << shown;
    EXPECT_EQ(tmux("display-message -p -t 0 '#{cursor_y} #{cursor_x} #{cursor_flag}'"), "11 52 1\n");
    keys("Escape");
    waitGone("Please type Chapter Number");

    // The legend shown again: the header is back on top, the legend is the
    // row left out.
    keys("M-m");
    shown = waitFor("THE AMBER FOLIO");
    rows = rowsOf(shown);
    EXPECT_NE(rows.front().find("THE AMBER FOLIO"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("F1=HELP"), std::string::npos) << shown;
    keys("q");
    waitFor("book mark and exit, Yes/No?");
    keys("y");
    EXPECT_EQ(waitForExit(), "0");
    EXPECT_EQ(folder.read("TAFINI.DAT").substr(0, 10), "Tester    ");
}

// Smaller than 80 x 24 the reader shows a notice, and keys typed meanwhile
// would act unseen: they are dropped until the terminal is large enough.
TEST_F(TerminalTest, ATooSmallTerminalShowsANoticeAndDropsKeys) {
    terminalRows = 24;
    start("Reader");
    waitFor("Any key...");
    keys("x");
    const std::string shown = waitFor("THE AMBER FOLIO");
    const std::string reading = shown.substr(shown.find('\n') + 1);  // the clock may move
    struct Case {
        const char* size;
        const char* notice;
    } cases[] = {
        {"-x 80 -y 23", "RTAF needs a terminal of 80 x 24 (now 80 x 23)"},
        {"-x 79 -y 24", "RTAF needs a terminal of 80 x 24 (now 79 x 24)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        tmux(std::string("resize-window -t 0 ") + c.size);
        waitFor(c.notice);
        keys("q Down PageDown");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        tmux("resize-window -t 0 -x 80 -y 24");
        waitGone("RTAF needs");
        const std::string again = waitFor("THE AMBER FOLIO");
        EXPECT_EQ(again.substr(again.find('\n') + 1), reading);
    }
    keys("q");
    waitFor("book mark and exit, Yes/No?");
    keys("y");
    EXPECT_EQ(waitForExit(), "0");
}

TEST_F(TerminalTest, ToolsMenuGoToAPhraseLandsOnIt) {
    start("Reader");
    waitFor("Any key...");
    keys("x");
    waitFor("F1=HELP");
    keys("F2");
    waitFor("TOOLS MENU");
    keys("6");
    waitFor("Please type Word or Phrase to Go To");
    keys("'Hollin Bridge' Enter");
    const std::string shown = waitFor("WHAT THE CLERK SAW");
    EXPECT_NE(shown.find("Hollin Bridge"), std::string::npos);
    EXPECT_EQ(shown.find("TOOLS MENU"), std::string::npos);
    keys("M-x");
    EXPECT_EQ(waitForExit(), "0");
}

}  // namespace
}  // namespace rtaf
