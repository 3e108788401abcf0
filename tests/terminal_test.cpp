// The real program in a real terminal: tmux runs build/RTAF in a scratch
// folder with the sample book; keys go in with send-keys and the screen comes
// back with capture-pane. Each step waits for the screen it expects.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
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
    // The screen once it has stopped changing, without the header's clock.
    std::string settled() {
        const auto shown = [this] {
            static const std::regex clock("[ 0-9]?[0-9]:[0-5][0-9][ap]m");
            return std::regex_replace(screen(), clock, "", std::regex_constants::format_first_only);
        };
        std::string last = shown();
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const std::string now = shown();
            if (now == last) return now;
            last = now;
        }
        return last;
    }
    // What tmux knows of the pane's modes: alternate screen, mouse reporting, SGR reports.
    std::string modes() {
        return tmux(
            "display-message -p -t 0 '#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}'");
    }
    // Everything the pane holds, its scrollback included.
    std::string everything() { return tmux("capture-pane -p -S - -t 0"); }
};

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The reader on a pseudo-terminal of 80 x 25 of the test's own, every byte
// it writes kept: for what tmux interprets away.
class PtyRun {
  public:
    PtyRun(const std::filesystem::path& directory, std::vector<std::string> arguments,
           std::vector<std::string> environment) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const std::string slaveName = ptsname(master_);
        arguments.insert(arguments.begin(), RTAF_BINARY);
        environment.push_back("TERM=xterm-256color");
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            const int tty = ::open(slaveName.c_str(), O_RDWR);  // the controlling terminal
            if (tty < 0 || chdir(directory.c_str()) != 0) _exit(127);
            const winsize size{25, 80, 0, 0};
            ioctl(tty, TIOCSWINSZ, &size);
            dup2(tty, 0);
            dup2(tty, 1);
            dup2(tty, 2);
            std::vector<char*> argv, envp;
            for (std::string& a : arguments) argv.push_back(a.data());
            for (std::string& e : environment) envp.push_back(e.data());
            argv.push_back(nullptr);
            envp.push_back(nullptr);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~PtyRun() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    void type(const std::string& bytes) {
        [[maybe_unused]] auto n = ::write(master_, bytes.data(), bytes.size());
    }
    // Reads until the output since the last wait holds `text`.
    bool waitFor(const std::string& text, int seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (output_.find(text, from_) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            read(100);
        }
        from_ = output_.find(text, from_) + text.size();
        return true;
    }
    // The exit status, once everything written is read; -1 if it does not end.
    int waitForExit(int seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return -1;
            read(20);
        }
        exited_ = true;
        while (read(0)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& output() const { return output_; }

  private:
    // Reads what is there, waiting up to `milliseconds` for it: false when
    // nothing came.
    bool read(int milliseconds) {
        pollfd in{master_, POLLIN, 0};
        if (poll(&in, 1, milliseconds) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    std::string output_;
    std::size_t from_ = 0;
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

// NO_COLOR: not one colour in any select-graphic-rendition sequence, the
// scheme drawn in bold, blink and reverse video. MONO alone, or NO_COLOR
// empty, keeps the colours.
TEST_F(TerminalTest, NoColorSendsNoColourSequences) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        bool colours;
    } cases[] = {
        {"NO_COLOR", {"Reader"}, {"NO_COLOR=1"}, false},
        {"MONO", {"Reader", "MONO"}, {}, true},
        {"NO_COLOR empty", {"Reader"}, {"NO_COLOR="}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyRun run(folder.path(), c.arguments, c.environment);
        ASSERT_TRUE(run.waitFor("Any key..."));
        run.type("x");
        ASSERT_TRUE(run.waitFor("F1=HELP"));
        run.type("q");  // the question shows blink, bold and reverse video
        ASSERT_TRUE(run.waitFor("Yes/No?"));
        run.type("n");
        // Alt+X is off until the question's box is gone.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        run.type("\x1bx");
        EXPECT_EQ(run.waitForExit(), 0)
            << run.output().substr(run.output().size() > 600 ? run.output().size() - 600 : 0);
        bool colour = false;
        std::set<int> renditions;
        static const std::regex sgr("\x1b\\[([0-9;:]*)m");
        const std::string& out = run.output();
        for (auto it = std::sregex_iterator(out.begin(), out.end(), sgr);
             it != std::sregex_iterator(); ++it) {
            std::stringstream params((*it)[1].str());
            for (std::string p; std::getline(params, p, ';');) {
                const int n = p.empty() ? 0 : std::atoi(p.c_str());
                if ((n >= 30 && n <= 49) || (n >= 90 && n <= 107)) colour = true;
                renditions.insert(n);
            }
        }
        EXPECT_EQ(colour, c.colours);
        if (!c.colours) {
            for (int n : {1, 5, 7}) EXPECT_TRUE(renditions.count(n)) << "rendition " << n;
        }
    }
}

// The wheel is the Up and Down keys, in the reading view and in the help
// viewer: both ways of a run end on the same screens. Clicks, moves and the
// sideways wheel are no keys at all (NS would show a refused key's message).
TEST_F(TerminalTest, TheMouseWheelScrollsAsTheArrowKeysDo) {
    const std::string wheelUp = "-l " + shellQuoted("\x1b[<64;20;10M");
    const std::string wheelDown = "-l " + shellQuoted("\x1b[<65;20;10M");
    std::array<std::pair<std::string, std::string>, 2> shown;  // reading view, help viewer
    for (const bool wheel : {false, true}) {
        SCOPED_TRACE(wheel ? "the wheel" : "the keys");
        stop();
        start("Reader NS");
        waitFor("Any key...");
        EXPECT_EQ(modes(), "1 1 1\n");
        keys("x");
        waitFor("F1=HELP");
        const std::string first = settled();
        for (const std::string& step : {wheelDown, wheelDown, wheelDown, wheelUp}) {
            keys(!wheel ? (step == wheelDown ? "Down" : "Up") : step);
        }
        shown[wheel].first = settled();
        EXPECT_NE(shown[wheel].first, first);
        if (wheel) {
            keys("-l " +
                 shellQuoted("\x1b[<0;20;10M\x1b[<0;20;10m\x1b[<32;21;10M\x1b[<2;5;5M\x1b[<2;5;5m"
                             "\x1b[<66;20;10M\x1b[<67;20;10M"));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            EXPECT_EQ(settled(), shown[wheel].first);
        }
        keys("F1");
        waitFor("PgUp, PgDn or Esc");
        for (const std::string& step : {wheelDown, wheelDown, wheelUp}) {
            keys(!wheel ? (step == wheelDown ? "Down" : "Up") : step);
        }
        shown[wheel].second = settled();
        keys("M-x");
        EXPECT_EQ(waitForExit(), "0");
    }
    EXPECT_EQ(shown[1].first, shown[0].first);
    EXPECT_EQ(shown[1].second, shown[0].second);
}

// Mouse reporting is asked for unless --no-mouse or RTAF_NO_MOUSE says not
// to, and the word is not taken for the reader's name; it ends with the run.
TEST_F(TerminalTest, MouseReportingCanBeSwitchedOff) {
    struct Case {
        const char* arguments;
        const char* environment;
        const char* modes;
    } cases[] = {
        {"Reader", "", "1 1 1\n"},
        {"Reader --no-mouse", "", "1 0 0\n"},
        {"--no-mouse MONO Reader", "", "1 0 0\n"},
        {"Reader", "RTAF_NO_MOUSE=1", "1 0 0\n"},
        {"Reader", "RTAF_NO_MOUSE=", "1 1 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.environment) + " " + c.arguments);
        stop();
        start(c.arguments, c.environment);
        waitFor("Any key...");
        EXPECT_EQ(modes(), c.modes);
        keys("x");
        waitFor("Welcome Reader.");
        keys("M-x");
        EXPECT_EQ(waitForExit(), "0");
        EXPECT_EQ(modes(), "0 0 0\n");
    }
}

// The reader's screens stay on the alternate screen: afterwards the
// terminal's own screen and its scrollback hold what the end prints, once,
// and no copy of a page, a header or the title.
TEST_F(TerminalTest, EndsLeaveOnlyTheirMessageOnTheTerminalsOwnScreen) {
    std::string thirtyDown;
    for (int i = 0; i < 30; ++i) thirtyDown += " Down";
    struct Case {
        const char* name;
        std::string arguments;
        std::vector<std::pair<std::string, std::string>> steps;  // keys, then what the screen shows
        std::string status;
        std::vector<std::string> printed;  // each exactly once
        std::string hiddenFile;            // emptied for the run
    } cases[] = {
        {"Alt+X after 30 lines down",
         "Reader",
         {{"x", "F1=HELP"}, {thirtyDown + " M-x", ""}},
         "0",
         {},
         ""},
        {"the command help",
         "/?",
         {},
         "0",
         {"COMMAND LINE ARGUMENTS", "Please restart with your options..."},
         ""},
        {"the bookmark saved",
         "Reader",
         {{"x", "F1=HELP"}, {"q", "Yes/No?"}, {"y", ""}},
         "0",
         {"Locating Book Mark at  1: 1", "Saving..."},
         ""},
        {"a file error", "Reader", {{"x", ""}}, "1", {"is too short"}, "taftxt.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stop();
        std::filesystem::remove(folder / "TAFINI.DAT");
        if (!c.hiddenFile.empty()) {
            // Still there, so the book is found, but of no use.
            std::filesystem::rename(folder / c.hiddenFile, folder / "hidden");
            folder.write(c.hiddenFile, "");
        }
        start(c.arguments);
        for (const auto& [keyNames, shows] : c.steps) {
            if (keyNames == "x") waitFor("Any key...");
            keys(keyNames);
            if (!shows.empty()) waitFor(shows);
        }
        EXPECT_EQ(waitForExit(), c.status);
        if (!c.hiddenFile.empty())
            std::filesystem::rename(folder / "hidden", folder / c.hiddenFile);
        expectTerminalAsBefore();
        EXPECT_EQ(modes(), "0 0 0\n");
        const std::string left = everything();
        for (const char* copy :
             {"THE AMBER FOLIO", "F1=HELP", "Tobias Wren", "Any key...", "Yes/No?"})
            EXPECT_EQ(left.find(copy), std::string::npos) << copy << " in:\n" << left;
        for (const std::string& line : c.printed)
            EXPECT_EQ(occurrences(left, line), 1u) << line << " in:\n" << left;
    }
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
