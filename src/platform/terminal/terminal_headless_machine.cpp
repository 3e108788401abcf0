/*
 * Runs a print-only session with no terminal. From construction to destruction, the end signals
 * are blocked everywhere except inside wait, where ppoll applies waitMask_ to unblock them. Their
 * handler only records the signal number in gEndSignal, and wait turns it into a thrown
 * TerminalSignal. Key waits only sleep and never return a key. Printer waits pass through the same
 * wait, so a slow printer can still be interrupted.
 */
#include "platform/terminal/terminal_headless_machine.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <csignal>

#include "platform/host.h"
#include "platform/terminal/terminal_machine.h"
#include "platform/terminal/terminal_printer.h"

namespace rtaf {

namespace {

// SIGPIPE last: it is ignored, not noted.
constexpr std::array<int, 5> kSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE};

volatile std::sig_atomic_t gEndSignal = 0;

extern "C" void noteSignalWhilePrinting(int sig) {
    gEndSignal = sig;
}

}  // namespace

// A handler is installed for every signal before any is blocked; each old disposition is saved in
// kSignals order so the destructor can undo them.
HeadlessMachine::HeadlessMachine(int argc, char** argv) : commandTail_(commandTailOf(argc, argv)) {
    gEndSignal = 0;
    sigset_t held;
    sigemptyset(&held);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_handler = kSignals[i] == SIGPIPE ? SIG_IGN : noteSignalWhilePrinting;
        sigaction(kSignals[i], &action, &savedActions_[i]);
        if (kSignals[i] != SIGPIPE) sigaddset(&held, kSignals[i]);
    }
    sigprocmask(SIG_BLOCK, &held, &savedMask_);
    // waitMask_ is the caller's mask with all five signals removed, for use only during ppoll.
    waitMask_ = savedMask_;
    for (int sig : kSignals) sigdelset(&waitMask_, sig);
}

HeadlessMachine::~HeadlessMachine() {
    // The mask comes back before the old handlers, so any signal still held is delivered to the
    // noting handler rather than to the restored one.
    sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &savedActions_[i], nullptr);
}

double HeadlessMachine::timeOfDay() {
    return localTimeOfDay();
}

double HeadlessMachine::elapsed() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::optional<KeyStroke> HeadlessMachine::waitKeyStroke(double seconds) {
    // A day is as good as forever and keeps the wait finite.
    wait(-1, std::clamp(seconds, 0.0, 86400.0));
    return std::nullopt;
}

void HeadlessMachine::wait(int fd, double seconds) {
    const timespec timeout = timespecOf(std::max(seconds, 0.0));
    pollfd output{fd, POLLOUT, 0};
    // A signal recorded before the mask took effect is thrown at once instead of being waited
    // past.
    if (gEndSignal == 0)
        ppoll(fd >= 0 ? &output : nullptr, fd >= 0 ? 1 : 0, seconds >= 0 ? &timeout : nullptr,
              &waitMask_);
    if (gEndSignal != 0) {
        const int sig = gEndSignal;
        gEndSignal = 0;
        throw TerminalSignal{sig};
    }
}

std::unique_ptr<PrinterJob> HeadlessMachine::openPrinter(std::string& error) {
    return openTerminalPrinter(error, [this](int fd, double seconds) { wait(fd, seconds); });
}

std::vector<std::string> HeadlessMachine::environment() {
    return processEnvironment();
}

}  // namespace rtaf
