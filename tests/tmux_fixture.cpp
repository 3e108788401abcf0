/*
 * Drives tmux through shell commands for terminal tests. runShell collects a command's standard
 * output, and shellQuoted makes text safe to place inside those commands. TmuxTest gives each run
 * its own tmux server, named by process, suite, test and run count. Tests then send keys and poll
 * captured screens or files in the scratch folder until a deadline passes.
 */
#include "tmux_fixture.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

namespace rtaf::testing {

std::string runShell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // When popen fails, the result is an empty string, the same as a command that prints nothing.
    // Only standard output is read, not standard error.
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // A quote cannot appear inside single quotes, so it closes the quote, adds an escaped
        // quote and reopens it: it's becomes 'it'\''s'.
        if (c == '\'') {
            out += "'\\''";
        } else {
            out.push_back(c);
        }
    }
    return out + "'";
}

void TmuxTest::SetUp() {
    if (runShell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    folder.copySampleBook();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id plus suite and test names keep concurrent test processes off each other's
    // servers.
    baseSocket_ = "rtaf-" + std::to_string(getpid()) + "-" + test->test_suite_name() + "-" + test->name();
}

void TmuxTest::openRun(const std::string& command) {
    // Numbering from 1 gives each run in a test a new server, so a server left by an earlier run
    // is not reused.
    socket = baseSocket_ + "-" + std::to_string(++runs_);
    // The path is quoted inside the cd, and then the whole cd-and-command string is quoted again,
    // so tmux gets one shell word.
    runShell("tmux -L " + socket + " new-session -d -x 80 -y " + std::to_string(terminalRows) + " " +
             shellQuoted("cd " + shellQuoted(folder.path().string()) + " && " + command));
}

void TmuxTest::closeRun() {
    // The socket is empty before the first openRun. Errors are discarded because the server may
    // already have exited.
    if (!socket.empty()) runShell("tmux -L " + socket + " kill-server 2>/dev/null");
}

void TmuxTest::keys(const std::string& keyNames) { runShell("tmux -L " + socket + " send-keys " + keyNames); }

std::string TmuxTest::screen(bool escapes) {
    return runShell("tmux -L " + socket + " capture-pane -p " + (escapes ? "-e " : "") + "-t 0");
}

std::string TmuxTest::tmux(const std::string& arguments) { return runShell("tmux -L " + socket + " " + arguments); }

std::string TmuxTest::waitFor(const std::string& text, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string shown;
    while (std::chrono::steady_clock::now() < deadline) {
        shown = screen();
        if (shown.find(text) != std::string::npos) return shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A timeout adds a non-fatal failure and returns the last capture, so the test can go on and
    // print it.
    ADD_FAILURE() << "the screen never showed \"" << text << "\":\n" << shown;
    return shown;
}

void TmuxTest::waitGone(const std::string& text, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (screen().find(text) == std::string::npos) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the screen kept showing \"" << text << "\"";
}

std::string TmuxTest::waitForExit(int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string status = folder.read("status");
        if (!status.empty()) return status.substr(0, status.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the program did not end";
    return {};
}

void TmuxTest::expectTerminalAsBefore() {
    // Without this check, two missing files would read as equal and pass.
    EXPECT_FALSE(folder.read("stty-after").empty());
    EXPECT_EQ(folder.read("stty-after"), folder.read("stty-before"));
}

}  // namespace rtaf::testing
