// The real program in tmux, treated roughly: termination signals and Ctrl+C
// at several moments, the window resized while reading and inside a dialog,
// data files full of terminal control sequences, a printer that fails, a
// terminal or printer that stops taking output, a stop (from outside or
// Ctrl+Z), and LINES and COLUMNS that lie. The terminal always comes back in
// the modes it had, the screen after the last resize is whole, and no byte of
// a data file acts on the terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    // As start, from a shell with job control: a stop from outside returns
    // to the script, which notes the terminal's modes, waits for the file
    // "go" and continues the reader in the foreground.
    void startStoppable(const std::string& arguments) {
        stop();
        folder.write("run.sh",
                     "set -m\n"
                     "stty -g > stty-before\n"
                     "sh -c 'echo $$ > pid; exec \"$@\"' rtaf env TERM=xterm-256color " +
                         shellQuoted(RTAF_BINARY) + " " + arguments +
                         " 2> stderr\n"
                         "stty -g > stty-stopped.part && mv stty-stopped.part stty-stopped\n"
                         "while [ ! -e go ]; do sleep 0.05; done\n"
                         "fg\n"
                         "s=$?\n"
                         "stty -g > stty-after\n"
                         "echo $s > status\n"
                         "sleep 60\n");
        openRun("sh run.sh");
    }
    // Ends the last run's tmux server and forgets what the run left.
    void stop() {
        closeRun();
        for (const char* name : {"status", "pid", "stderr", "stty-before", "stty-after", "stty-stopped", "go"})
            std::filesystem::remove(folder / name);
    }
    void signal(int number) {
        const std::string pid = folder.read("pid");
        ASSERT_FALSE(pid.empty());
        ASSERT_EQ(kill(std::stoi(pid), number), 0);
    }
    // A line of the reader's /proc status, such as "VmHWM:".
    std::string processStatus(const std::string& field) {
        const std::string pid = folder.read("pid");
        const std::string status = testing::runShell("cat /proc/" + pid.substr(0, pid.find('\n')) + "/status");
        const auto at = status.find(field);
        return at == std::string::npos ? std::string() : status.substr(at, status.find('\n', at) - at);
    }
    // Waits until `name` exists in the folder.
    bool waitForFile(const std::string& name, int seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::filesystem::exists(folder / name)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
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
// search's question: every termination signal, and Ctrl+C typed, ends the
// run with status 0, the terminal as it was and its own screen back.
TEST_F(FaultTerminalTest, TerminationSignalsAtAnyMomentGiveTheTerminalBack) {
    struct Case {
        const char* name;
        int number;                                              // 0: Ctrl+C is typed instead
        std::vector<std::pair<const char*, const char*>> steps;  // keys, then what the screen shows
    } cases[] = {
        {"SIGTERM while reading", SIGTERM, {{"PageDown", "F1=HELP"}}},
        {"SIGHUP in the quit question", SIGHUP, {{"q", "book mark and exit, Yes/No?"}}},
        {"SIGINT in the help viewer", SIGINT, {{"F1", "PgUp, PgDn or Esc"}}},
        {"SIGTERM in the tools menu", SIGTERM, {{"F2", "TOOLS MENU"}}},
        {"SIGQUIT at a search's question",
         SIGQUIT,
         {{"F2", "TOOLS MENU"}, {"1", "Print to Screen, File or Printer?"}}},
        {"Ctrl+C while reading", 0, {{"PageDown", "F1=HELP"}}},
        {"Ctrl+C in the quit question", 0, {{"q", "book mark and exit, Yes/No?"}}},
        {"Ctrl+C in the help viewer", 0, {{"F1", "PgUp, PgDn or Esc"}}},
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
        if (c.number != 0) {
            signal(c.number);
        } else {
            keys("C-c");
        }
        EXPECT_EQ(waitForExit(), "0");
        expectTerminalAsBefore();
        EXPECT_EQ(tmux("display-message -p -t 0 '#{alternate_on} #{mouse_any_flag}'"), "0 0\n");
        EXPECT_EQ(screen().find("F1=HELP"), std::string::npos);
        EXPECT_EQ(folder.read("TAFINI.DAT"), "");  // a signal is no quit: nothing is saved
    }
}

// Storms of sizes, smaller than 80 x 24 and larger, while reading and inside
// the help: keys typed while the window is too small are dropped, keys typed
// while it is large enough act, and once the window is 80 x 25 again the
// screen is exactly that of a run that had only the keys that act and no
// resizes.
TEST_F(FaultTerminalTest, ResizeStormsWhilePagingAndInADialogLoseNothing) {
    // The run without resizes.
    start("Reader");
    waitFor("Any key...");
    keys("x");
    waitFor("F1=HELP");
    keys("PageDown PageDown");
    const std::string reading = settled();
    keys("F1");
    waitFor("PgUp, PgDn or Esc");
    keys("PageDown");
    const std::string help = settled();

    // The same keys, sent while the window is large enough, and more keys
    // sent while it is too small.
    start("Reader");
    waitFor("Any key...");
    keys("x");
    waitFor("F1=HELP");
    keys("PageDown");
    auto storm = [&](const std::string& acting, const std::string& dropped) {
        struct Step {
            const char* size;
            const char* keyNames;  // sent once the reader has taken the size
            const char* shown;     // what shows then
        };
        const Step steps[] = {
            {"-x 60 -y 20", nullptr, nullptr},
            {"-x 120 -y 40", nullptr, nullptr},
            {"-x 20 -y 5", dropped.c_str(), "RTAF needs 80 x 24"},
            {"-x 79 -y 25", nullptr, nullptr},
            {"-x 80 -y 24", nullptr, nullptr},
            {"-x 200 -y 60", acting.c_str(), nullptr},
            {"-x 80 -y 25", nullptr, nullptr},
        };
        for (const Step& step : steps) {
            tmux(std::string("resize-window -t 0 ") + step.size);
            if (step.keyNames != nullptr) {
                if (step.shown != nullptr) {
                    waitFor(step.shown);
                } else {
                    waitGone("RTAF needs");
                }
                keys(step.keyNames);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    };
    storm("PageDown", "PageDown PageDown");
    EXPECT_EQ(settled(), reading);
    keys("F1");
    waitFor("PgUp, PgDn or Esc");
    storm("PageDown", "PageDown Escape");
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

// LINES and COLUMNS that claim a huge terminal are not believed: the size is
// the terminal's own, also after the window changes.
TEST_F(FaultTerminalTest, HugeLinesAndColumnsCostNoMemory) {
    start("Reader", "LINES=9999 COLUMNS=9999");
    waitFor("Any key...");
    keys("x");
    waitFor("F1=HELP");
    tmux("resize-window -t 0 -x 120 -y 40");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tmux("resize-window -t 0 -x 80 -y 25");
    keys("PageDown");
    settled();
    const std::string peak = processStatus("VmHWM:");
    ASSERT_FALSE(peak.empty());
    // A screen of 9999 x 9999 cells takes gigabytes; the sanitizers' own
    // share stays well below this.
    EXPECT_LT(std::stol(peak.substr(6)), 200 * 1024) << peak;
    keys("M-x");
    EXPECT_EQ(waitForExit(), "0");
    expectTerminalAsBefore();
}

// kill -TSTP or Ctrl+Z: the terminal is given back as at the end, cursor
// shown, modes as they were, its own screen back and the mouse its own
// again; on continuing the reader takes the alternate screen and the mouse
// back and draws its whole screen again over whatever the shell wrote.
TEST_F(FaultTerminalTest, AStopGivesTheTerminalBackAndContinuingRedraws) {
    struct Case {
        const char* name;
        bool typed;  // Ctrl+Z, otherwise SIGTSTP from outside
    } cases[] = {{"SIGTSTP", false}, {"Ctrl+Z", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startStoppable("Reader");
        waitFor("Any key...");
        keys("x");
        waitFor("F1=HELP");
        keys("PageDown");
        const std::string reading = settled();
        const auto modes = [this] {
            return tmux("display-message -p -t 0 '#{alternate_on} #{mouse_any_flag}'");
        };
        EXPECT_EQ(modes(), "1 1\n");
        if (c.typed) {
            keys("C-z");
        } else {
            signal(SIGTSTP);
        }
        ASSERT_TRUE(waitForFile("stty-stopped"));
        EXPECT_EQ(folder.read("stty-stopped"), folder.read("stty-before"));
        EXPECT_EQ(tmux("display-message -p -t 0 '#{cursor_flag}'"), "1\n");
        EXPECT_EQ(modes(), "0 0\n");
        EXPECT_EQ(screen().find("F1=HELP"), std::string::npos);  // the shell's own screen

        const std::string tty = tmux("display-message -p -t 0 '#{pane_tty}'");
        testing::runShell("printf '\\033[H\\033[2Jscribbled over' > " +
                          tty.substr(0, tty.find('\n')));
        waitFor("scribbled over");
        folder.write("go", "");
        waitGone("scribbled over");
        EXPECT_EQ(settled(), reading);
        EXPECT_EQ(modes(), "1 1\n");
        keys("M-x");
        EXPECT_EQ(waitForExit(), "0");
        expectTerminalAsBefore();
    }
}

// A terminal that takes no more output (a stalled connection): the frames
// wait where signals get in, and SIGTERM ends the run at once, with the
// terminal's modes given back.
TEST_F(FaultTerminalTest, AStalledTerminalStillEndsOnASignal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slaveName = ptsname(master);
    const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    const winsize size{25, 80, 0, 0};
    ioctl(slave, TIOCSWINSZ, &size);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    const std::string directory = folder.path().string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setsid();
        const int tty = ::open(slaveName.c_str(), O_RDWR);  // the controlling terminal
        const int errors = ::open((directory + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (tty < 0 || errors < 0 || chdir(directory.c_str()) != 0) _exit(127);
        dup2(tty, 0);
        dup2(tty, 1);
        dup2(errors, 2);
        char term[] = "TERM=xterm-256color";
        char* environment[] = {term, nullptr};
        char program[] = RTAF_BINARY;
        char argument[] = "Reader";
        char* arguments[] = {program, argument, nullptr};
        execve(program, arguments, environment);
        _exit(127);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    auto type = [master](const std::string& bytes) { [[maybe_unused]] auto n = ::write(master, bytes.data(), bytes.size()); };
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    type("x");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Pages back and forth: far more output than the terminal holds unread.
    for (int i = 0; i < 600; ++i) {
        type(i % 2 == 0 ? "\x1b[6~" : "\x1b[5~");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int unread = 0;
    ioctl(master, FIONREAD, &unread);
    EXPECT_GE(unread, 4000);

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    pid_t ended = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0) {
        ADD_FAILURE() << "the program did not end within a second of SIGTERM";
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    ::close(slave);
    ::close(master);
}

// A printer FIFO nobody reads is an error at once, not a hang in the open.
TEST_F(FaultTerminalTest, APrinterFifoNobodyReadsIsReportedAtOnce) {
    const std::string fifo = (folder / "printer").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    start("DOPRNTAF", "RTAF_PRINTER=" + shellQuoted(fifo));
    EXPECT_EQ(waitForExit(), "1");
    const std::string error = folder.read("stderr");
    EXPECT_NE(error.find(fifo), std::string::npos) << error;
    EXPECT_NE(error.find("No such device or address"), std::string::npos) << error;
    expectTerminalAsBefore();
}

// Printing into a FIFO whose reader stalls, or to a spooler that stops
// reading: SIGTERM, or Ctrl+C typed, still ends the run at once and cleanly.
TEST_F(FaultTerminalTest, APrinterThatStopsTakingLinesStillEndsOnASignal) {
    const std::string fifo = (folder / "printer").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // open, never read
    ASSERT_GE(reader, 0);
    folder.write("lpr", "#!/bin/sh\nexec sleep 60\n");
    std::filesystem::permissions(folder / "lpr", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    struct Case {
        const char* name;
        std::string environment;
        bool typed = false;  // Ctrl+C instead of SIGTERM
    } cases[] = {
        {"a FIFO", "RTAF_PRINTER=" + shellQuoted(fifo)},
        {"the spooler", "PATH=" + shellQuoted(folder.path().string() + ":" + (path ? path : ""))},
        {"a FIFO, Ctrl+C", "RTAF_PRINTER=" + shellQuoted(fifo), true},
        {"the spooler, Ctrl+C",
         "PATH=" + shellQuoted(folder.path().string() + ":" + (path ? path : "")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("DOPRNTAF", c.environment);
        // The book is many times what a pipe holds: the printing waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(folder.read("status"), "");
        if (c.typed) {
            keys("C-c");
        } else {
            signal(SIGTERM);
        }
        EXPECT_EQ(waitForExit(2), "0");
        EXPECT_EQ(folder.read("stderr"), "");
        expectTerminalAsBefore();
    }
    ::close(reader);
}

// The bookmark's own waits: the pause after the record is written and the
// wait for a file another process keeps locked. An end signal there ends the
// run cleanly, and a bookmark confirmed with yes is on the disk, and said so
// on the terminal's own screen.
TEST_F(FaultTerminalTest, EndSignalsInTheBookmarkWaitsEndTheRunCleanly) {
    struct Case {
        const char* name;
        int number;
        bool locked;
        std::vector<std::pair<const char*, const char*>> steps;
        std::string recordStart;  // how TAFINI.DAT begins afterwards
        bool said;                // the end repeats "Locating Book Mark at"
    } cases[] = {
        {"SIGHUP in the pause after yes",
         SIGHUP,
         false,
         {{"q", "book mark and exit, Yes/No?"}, {"y", "Locating Book Mark at"}},
         "Reader    ",
         true},
        {"SIGTERM while the file is locked elsewhere", SIGTERM, true, {}, "Ida       ", false},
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
        EXPECT_EQ(screen().find("Locating Book Mark at  1: 1\nSaving...") != std::string::npos,
                  c.said);
        if (holder >= 0) ::close(holder);
    }
}

// A bookmark confirmed with yes that is still waiting for a file another
// process holds is not saved when a signal, or Ctrl+C, ends the run: the
// status says so.
TEST_F(FaultTerminalTest, ASignalWhileTheSaveWaitsForTheLockIsNoSuccess) {
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "Ctrl+C" : "SIGTERM");
        folder.write("TAFINI.DAT", "Ida" + std::string(33, ' '));
        start("Reader");
        waitFor("Any key...");
        keys("x");
        waitFor("F1=HELP");
        const int holder = ::open((folder / "TAFINI.DAT").c_str(), O_RDONLY);
        ASSERT_EQ(flock(holder, LOCK_EX), 0);
        keys("q");
        waitFor("book mark and exit, Yes/No?");
        keys("y");
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        if (typed) {
            keys("C-c");
        } else {
            signal(SIGTERM);
        }
        EXPECT_EQ(waitForExit(), "1");
        expectTerminalAsBefore();
        EXPECT_NE(folder.read("stderr").find(
                      "the bookmark was not saved: the program was ended while waiting"),
                  std::string::npos);
        EXPECT_EQ(folder.read("TAFINI.DAT"), "Ida" + std::string(33, ' '));
        ::close(holder);
    }
}

}  // namespace
}  // namespace rtaf
