// The machine for a run that only prints the book (DOPRNTAF) where there is
// no terminal: a pipe, a file, a job started by cron. Its screen is never
// shown and no key ever arrives; it prints through the printer of
// terminal_printer.h and keeps the clock as the terminal machine does.
//
// SIGTERM, SIGHUP, SIGINT and SIGQUIT are held back except while the
// machine waits (a look for keys, the printer taking lines); then the next
// wait throws TerminalSignal, so the run unwinds to main() as with a
// terminal. SIGPIPE is ignored while it lives, so a spooler that goes away
// is an error. One HeadlessMachine at a time, and not beside a
// TerminalMachine: the signal dispositions are per process.
#pragma once

#include <signal.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "platform/machine.h"

namespace rtaf {

class HeadlessMachine : public Machine {
  public:
    // The command tail is argv[1..] joined by single blanks.
    HeadlessMachine(int argc, char** argv);
    ~HeadlessMachine() override;
    HeadlessMachine(const HeadlessMachine&) = delete;
    HeadlessMachine& operator=(const HeadlessMachine&) = delete;

    TextScreen& screen() override { return screen_; }
    int videoMode() override { return 3; }
    double timeOfDay() override;
    double elapsed() override;
    std::optional<KeyStroke> waitKeyStroke(double seconds) override;
    void tone(int, double) override {}
    std::unique_ptr<PrinterJob> openPrinter(std::string& error) override;
    std::vector<std::string> environment() override;
    std::string commandTail() override { return commandTail_; }

  private:
    // Lets held signals in for at most `seconds` (forever when negative), or
    // until `fd` takes output when it is not negative; throws on an end signal.
    void wait(int fd, double seconds);

    TextScreen screen_;
    std::string commandTail_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    sigset_t savedMask_{};
    sigset_t waitMask_{};
    std::array<struct sigaction, 5> savedActions_{};
};

}  // namespace rtaf
