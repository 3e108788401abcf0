// The real program in tmux, treated roughly: termination signals at several
// moments, the window resized while reading and inside a dialog, data files
// full of terminal control sequences, and a printer that fails. The terminal
// always comes back in the modes it had, the screen after the last resize is
// whole, and no byte of a data file acts on the terminal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tmux_fixture.h"

namespace rtaf {
namespace {

using testing::shellQuoted;

class FaultTerminalTest : public testing::TmuxTest {
  protected:
    void TearDown() override { stop(); }
    // Runs the reader from a script that notes the terminal modes before and
    // after, the reader's process id, its exit status and what it wrote to
    // its standard error.
    void start(const std::string& arguments, const std::string& environment = "") {
        stop();
        folder.write("run.sh",
                     "stty -g > stty-before\n"
                     "sh -c 'echo $$ > pid; exec \"$@\"' rtaf env " +
                         environment + " TERM=xterm-256color " + shellQuoted(RTAF_BINARY) + " " +
                         arguments +
                         " 2> stderr\n"
                         "s=$?\n"
                         "stty -g > stty-after\n"
                         "echo $s > status\n"
                         "sleep 60\n");
        openRun("sh run.sh");
    }
    // Ends the last run's tmux server and forgets what the run left.
    void stop() {
        closeRun();
        for (const char* name : {"status", "pid", "stderr", "stty-before", "stty-after"})
            std::filesystem::remove(folder / name);
    }
    void signal(int number) {
        const std::string pid = folder.read("pid");
        ASSERT_FALSE(pid.empty());
        ASSERT_EQ(kill(std::stoi(pid), number), 0);
    }
    // The screen without the header row, whose clock may move on, once it
    // has stopped changing.
    std::string settled() {
        auto belowHeader = [this] {
            const std::string shown = screen();
            return shown.substr(shown.find('\n') + 1);
        };
        std::string last = belowHeader();
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const std::string now = belowHeader();
            if (now == last) return now;
            last = now;
        }
        return last;
    }
};

// Reading, in the quit question, in the help viewer, in the tools menu, at a
// search's question: every termination signal ends the run with status 0 and
// the terminal as it was.
TEST_F(FaultTerminalTest, TerminationSignalsAtAnyMomentGiveTheTerminalBack) {
    struct Case {
        const char* name;
        int number;
        std::vector<std::pair<const char*, const char*>> steps;  // keys, then what the screen shows
    } cases[] = {
        {"SIGTERM while reading", SIGTERM, {{"PageDown", "F1=HELP"}}},
        {"SIGHUP in the quit question", SIGHUP, {{"q", "book mark and exit, Yes/No?"}}},
        {"SIGINT in the help viewer", SIGINT, {{"F1", "PgUp, PgDn or Esc"}}},
        {"SIGTERM in the tools menu", SIGTERM, {{"F2", "TOOLS MENU"}}},
        {"SIGQUIT at a search's question",
         SIGQUIT,
         {{"F2", "TOOLS MENU"}, {"1", "Print to Screen, File or Printer?"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("Reader");
        waitFor("Any key...");
        keys("x");
        waitFor("F1=HELP");
        for (const auto& [keyNames, shown] : c.steps) {
            keys(keyNames);
            waitFor(shown);
        }
        signal(c.number);
        EXPECT_EQ(waitForExit(), "0");
        expectTerminalAsBefore();
        EXPECT_EQ(folder.read("TAFINI.DAT"), "");  // a signal is no quit: nothing is saved
    }
}

// Storms of sizes, smaller than 80 x 25 and larger, with keys pressed while
// the window is too small, while reading and inside the help: once the
// window is 80 x 25 again the screen is exactly that of a run that had the
// same keys and no resizes.
TEST_F(FaultTerminalTest, ResizeStormsWhilePagingAndInADialogLoseNothing) {
    // The run without resizes.
    start("Reader");
    waitFor("Any key...");
    keys("x");
    waitFor("F1=HELP");
    keys("PageDown PageDown PageDown");
    const std::string reading = settled();
    keys("F1");
    waitFor("PgUp, PgDn or Esc");
    keys("PageDown");
    const std::string help = settled();

    // The same keys, some of them sent while the window is too small.
    start("Reader");
    waitFor("Any key...");
    keys("x");
    waitFor("F1=HELP");
    keys("PageDown");
    auto storm = [&](const std::string& keyNames) {
        int step = 0;
        for (const char* size : {"-x 60 -y 20", "-x 120 -y 40", "-x 20 -y 5", "-x 79 -y 25",
                                 "-x 80 -y 24", "-x 200 -y 60", "-x 80 -y 25"}) {
            tmux(std::string("resize-window -t 0 ") + size);
            if (++step == 3) keys(keyNames);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    };
    storm("PageDown PageDown");
    EXPECT_EQ(settled(), reading);
    keys("F1");
    waitFor("PgUp, PgDn or Esc");
    storm("PageDown");
    EXPECT_EQ(settled(), help);
    keys("Escape");
    waitGone("PgUp, PgDn or Esc");
    EXPECT_EQ(settled(), reading);
    keys("M-x");
    EXPECT_EQ(waitForExit(), "0");
    expectTerminalAsBefore();
}

// Terminal control sequences in the title (Esc, an OSC that sets the window
// title, a screen clear, BEL) are shown as their code-page-437 glyphs.
TEST_F(FaultTerminalTest, ControlSequencesInDataFilesNeverReachTheTerminal) {
    folder.write("taftitle.ovl",
                 "  TITLE \x1b]2;pwned\x07 AND \x1b[2J\x1b[31mRED\r\n  second line\r\n\r\n");
    folder.write("tafhelp.txt",
                 "\r\n  help \x1b]2;pwned\x07\x1b"
                 "c done\r\n");
    start("Reader");
    // Esc as the arrow glyph, BEL as the bullet.
    const std::string shown = waitFor("Any key...");
    EXPECT_NE(shown.find("TITLE \u2190]2;pwned\u2022 AND \u2190[2J\u2190[31mRED"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("second line"), std::string::npos);
    keys("x");
    waitFor("F1=HELP");
    keys("F1");
    EXPECT_NE(waitFor("PgUp, PgDn or Esc").find("help \u2190]2;pwned\u2022\u2190c done"),
              std::string::npos);
    // An OSC sequence that reached tmux would have set the pane's title.
    EXPECT_EQ(tmux("display-message -p -t 0 '#{pane_title}'").find("pwned"), std::string::npos);
    keys("Escape");
    waitGone("PgUp, PgDn or Esc");
    keys("M-x");
    EXPECT_EQ(waitForExit(), "0");
    expectTerminalAsBefore();
}

// Printing the whole book to a printer that fails: the run ends with a
// message saying why, and the terminal is as it was.
TEST_F(FaultTerminalTest, AFailingPrinterIsReported) {
    struct Case {
        const char* name;
        std::string target;
        std::string message;
    } cases[] = {
        {"a full device", "/dev/full", "No space left on device"},
        {"a folder that does not exist", (folder / "no/such/printer").string(),
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("DOPRNTAF", "RTAF_PRINTER=" + shellQuoted(c.target));
        EXPECT_EQ(waitForExit(30), "1");
        const std::string error = folder.read("stderr");
        EXPECT_NE(error.find(c.target), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        expectTerminalAsBefore();
    }
}

// The bookmark's own waits: the pause after the record is written and the
// wait for a file another process keeps locked. An end signal there ends the
// run cleanly, and a bookmark confirmed with yes is on the disk.
TEST_F(FaultTerminalTest, EndSignalsInTheBookmarkWaitsEndTheRunCleanly) {
    struct Case {
        const char* name;
        int number;
        bool locked;
        std::vector<std::pair<const char*, const char*>> steps;
        std::string recordStart;  // how TAFINI.DAT begins afterwards
    } cases[] = {
        {"SIGHUP in the pause after yes", SIGHUP, false,
         {{"q", "book mark and exit, Yes/No?"}, {"y", "Locating Book Mark at"}}, "Reader    "},
        {"SIGTERM while the file is locked elsewhere", SIGTERM, true, {}, "Ida       "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder / "TAFINI.DAT");
        int holder = -1;
        if (c.locked) {
            folder.write("TAFINI.DAT", "Ida" + std::string(33, ' '));
            holder = ::open((folder / "TAFINI.DAT").c_str(), O_RDONLY);
            ASSERT_EQ(flock(holder, LOCK_EX), 0);
        }
        start("Reader");
        waitFor("Any key...");
        keys("x");
        if (c.locked) {
            waitFor("Welcome Reader");
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the greeting's pause, then the lock
        } else {
            waitFor("F1=HELP");
        }
        for (const auto& [keyNames, shown] : c.steps) {
            keys(keyNames);
            waitFor(shown);
        }
        signal(c.number);
        EXPECT_EQ(waitForExit(), "0");
        expectTerminalAsBefore();
        EXPECT_EQ(folder.read("TAFINI.DAT").substr(0, 10), c.recordStart);
        if (holder >= 0) ::close(holder);
    }
}

}  // namespace
}  // namespace rtaf
