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
#include <thread>

#include "scratch_folder.h"

namespace rtaf {
namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out.push_back(c);
    }
    return out + "'";
}

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        folder.copySampleBook();
        baseSocket = "rtaf-test-" + std::to_string(getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override {
        if (!socket.empty()) run("tmux -L " + socket + " kill-server 2>/dev/null");
    }
    // Each run gets a tmux server of its own.
    void start(const std::string& arguments, const std::string& environment = "") {
        socket = baseSocket + "-" + std::to_string(++runs);
        const std::string status = (folder / "status").string();
        const std::string command = "cd " + quoted(folder.path().string()) + " && stty -g > stty-before; " +
                                    environment + " TERM=xterm-256color " + quoted(RTAF_BINARY) + " " +
                                    arguments + "; s=$?; stty -g > stty-after; stty -a > stty; echo $s > " +
                                    quoted(status) + "; sleep 60";
        run("tmux -L " + socket + " new-session -d -x 80 -y 25 " + quoted(command));
    }
    // Ends the tmux session of the last run, so that the next run starts afresh.
    void stop() {
        run("tmux -L " + socket + " kill-server 2>/dev/null");
        std::filesystem::remove(folder / "status");
    }
    void expectTerminalAsBefore() {
        EXPECT_FALSE(folder.read("stty-after").empty());
        EXPECT_EQ(folder.read("stty-after"), folder.read("stty-before"));
    }
    void keys(const std::string& keyNames) { run("tmux -L " + socket + " send-keys " + keyNames); }
    std::string screen(bool escapes = false) {
        return run("tmux -L " + socket + " capture-pane -p " + (escapes ? "-e " : "") + "-t 0");
    }
    // Waits until the screen shows `text`; returns the screen.
    std::string waitFor(const std::string& text, int seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::string shown;
        while (std::chrono::steady_clock::now() < deadline) {
            shown = screen();
            if (shown.find(text) != std::string::npos) return shown;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the screen never showed \"" << text << "\":\n" << shown;
        return shown;
    }
    // Waits until the screen no longer shows `text`. Keys sent right after an
    // Esc would be read as one escape sequence, as in any terminal program.
    void waitGone(const std::string& text, int seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (screen().find(text) == std::string::npos) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the screen kept showing \"" << text << "\"";
    }
    std::string waitForExit(int seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string status = folder.read("status");
            if (!status.empty()) return status.substr(0, status.find('\n'));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the program did not end";
        return {};
    }

    testing::ScratchFolder folder;
    std::string baseSocket;
    std::string socket;
    int runs = 0;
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
    start("DOPRNTAF", "RTAF_PRINTER=" + quoted((folder / "out.prn").string()));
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
