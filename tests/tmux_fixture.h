// The real program in a real terminal: each run of the reader gets a tmux
// server of its own, 80 x 25 unless a test asks for other rows, in a scratch
// folder holding the sample book.
// Keys go in with send-keys and the screen comes back with capture-pane;
// every wait is for a screen or a file the run leaves.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "scratch_folder.h"

namespace rtaf::testing {

// Runs a shell command and returns what it wrote to standard output.
std::string runShell(const std::string& command);

// `text` as one word for the shell.
std::string shellQuoted(const std::string& text);

class TmuxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { closeRun(); }

    // Starts `command` (run by the shell in the scratch folder) in a new tmux
    // server.
    void openRun(const std::string& command);
    // Ends the last run's tmux server.
    void closeRun();

    void keys(const std::string& keyNames);
    std::string screen(bool escapes = false);
    std::string tmux(const std::string& arguments);
    // Waits until the screen shows `text`; returns the screen.
    std::string waitFor(const std::string& text, int seconds = 10);
    // Waits until the screen no longer shows `text`. Keys sent right after an
    // Esc would be read as one escape sequence, as in any terminal program.
    void waitGone(const std::string& text, int seconds = 10);
    // Waits for the run's exit status, which its script writes to "status".
    std::string waitForExit(int seconds = 10);
    // The run's script noted the terminal's modes before and after the reader.
    void expectTerminalAsBefore();

    ScratchFolder folder;
    std::string socket;
    int terminalRows = 25;  // the height of the next run's terminal, 80 columns wide

private:
    std::string baseSocket_;
    int runs_ = 0;
};

}  // namespace rtaf::testing
