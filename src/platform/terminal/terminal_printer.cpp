/*
 * Opens a print job on the file or device named by RTAF_PRINTER or, when that is unset or empty,
 * on an lpr process fed through a pipe. Both kinds of job write each line with writeAll on a
 * non-blocking descriptor and hand every stall to the caller's PrinterWait. finish closes the
 * descriptor once and turns any failure into a message in `error`; for the spooler it then waits
 * for lpr to end and reports a nonzero status or a signal as an error.
 */
#include "platform/terminal/terminal_printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <cstring>

// Passed to posix_spawnp, so lpr gets this process's environment.
extern char** environ;

namespace rtaf {

namespace {

std::string systemError(int err) {
    return std::strerror(err);
}

// How often a spooler that is slow to end is looked at.
constexpr double kSpoolerLookSeconds = 0.05;

// Writes all of `data` to a non-blocking `fd`; returns 0 or the errno of the failure.
int writeAll(int fd, std::string_view data, const PrinterWait& wait) {
    // A short write removes only the written prefix, so the loop resumes where it stopped; empty
    // data returns 0 at once.
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            // The device or pipe is full: wait on the descriptor, then retry the same bytes.
            if (errno == EAGAIN) {
                wait(fd, -1);
                continue;
            }
            return errno;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

class FilePrinter : public PrinterJob {
  public:
    FilePrinter(int fd, std::string target, PrinterWait wait)
        : fd_(fd), target_(std::move(target)), wait_(std::move(wait)) {}
    ~FilePrinter() override {
        if (fd_ >= 0) ::close(fd_);
    }

    // After finish, fd_ is -1, so a late line fails with a message instead of writing to a closed
    // descriptor.
    bool printLine(std::string_view line, std::string& error) override {
        if (fd_ < 0) return fail("the print job is already finished", error);
        std::string out(line);
        // Lines sent to a file or device end in CR LF.
        out += "\r\n";
        if (const int err = writeAll(fd_, out, wait_)) return fail(systemError(err), error);
        return true;
    }

    bool finish(std::string& error) override {
        if (fd_ < 0) return true;
        const int fd = fd_;
        fd_ = -1;
        // fd_ is cleared before close so a second finish or the destructor never closes it again;
        // EINTR from close is not reported.
        if (::close(fd) != 0 && errno != EINTR) return fail(systemError(errno), error);
        return true;
    }

  private:
    bool fail(const std::string& why, std::string& error) const {
        error = "cannot print to " + target_ + ": " + why;
        return false;
    }

    int fd_;
    std::string target_;
    PrinterWait wait_;
};

class SpoolerPrinter : public PrinterJob {
  public:
    SpoolerPrinter(pid_t pid, int fd, PrinterWait wait) : pid_(pid), fd_(fd), wait_(std::move(wait)) {}
    // A job left unfinished (the program ends meanwhile) is cancelled: the
    // spooler is told to stop and not waited for long.
    ~SpoolerPrinter() override {
        // Closing the pipe first gives lpr its end of input; it is then sent SIGTERM and polled up
        // to ten times, 50 ms apart, about half a second in all.
        if (fd_ >= 0) ::close(fd_);
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 10 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) {
            const timespec pause{0, 50'000'000};
            nanosleep(&pause, nullptr);
        }
    }

    bool printLine(std::string_view line, std::string& error) override {
        if (fd_ < 0) return fail("the print job is already finished", error);
        std::string out(line);
        // lpr is given plain LF line ends.
        out += '\n';
        if (const int err = writeAll(fd_, out, wait_)) return fail(systemError(err), error);
        return true;
    }

    bool finish(std::string& error) override {
        // Closing the write end tells lpr the job is complete, so it can exit.
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (pid_ <= 0) return true;
        int status = 0;
        pid_t got;
        for (;;) {
            got = ::waitpid(pid_, &status, WNOHANG);
            // The loop ends once lpr is reaped or waitpid fails with anything but EINTR; while lpr
            // still runs, PrinterWait is called without a descriptor for kSpoolerLookSeconds.
            if (got != 0 && !(got < 0 && errno == EINTR)) break;
            if (got == 0) wait_(-1, kSpoolerLookSeconds);
        }
        // Cleared so the destructor neither signals nor waits for a reaped process.
        pid_ = -1;
        if (got < 0) return fail(systemError(errno), error);
        // For example, lpr exiting with 1 gives "the printer spooler (lpr) failed: it ended with
        // status 1".
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
        if (WIFEXITED(status))
            return fail("it ended with status " + std::to_string(WEXITSTATUS(status)), error);
        return fail("it was ended by signal " + std::to_string(WTERMSIG(status)), error);
    }

  private:
    static bool fail(const std::string& why, std::string& error) {
        error = "the printer spooler (lpr) failed: " + why;
        return false;
    }

    pid_t pid_;
    int fd_;
    PrinterWait wait_;
};

std::unique_ptr<PrinterJob> openFile(const std::string& target, std::string& error, PrinterWait wait) {
    // Non-blocking, so that a FIFO nobody reads is an error at once (no such
    // device) rather than a hang, and writes wait where signals get in.
    const int fd =
        ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        error = "cannot open the printer " + target + ": " + systemError(errno);
        return nullptr;
    }
    return std::make_unique<FilePrinter>(fd, target, std::move(wait));
}

std::unique_ptr<PrinterJob> openSpooler(std::string& error, PrinterWait wait) {
    int pipeFds[2];
    // The dup2 action gives lpr a copy of the read end as standard input without O_CLOEXEC; the
    // write end stays out of lpr, so lpr sees end of input once this process closes it.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = "the printer spooler (lpr) is not available: " + systemError(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    // lpr's own output and messages go to /dev/null and never reach the terminal.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // The spooler starts with default signal handling and nothing blocked,
    // whatever this process has set for itself.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // posix_spawnp searches PATH for the name; argv needs non-const strings.
    char program[] = "lpr";
    char* argv[] = {program, nullptr};
    pid_t pid = -1;
    const int err = ::posix_spawnp(&pid, program, &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(pipeFds[0]);
    if (err != 0) {
        ::close(pipeFds[1]);
        error = "the printer spooler (lpr) is not available: " + systemError(err);
        return nullptr;
    }
    // Only our end: the spooler reads its end as usual.
    ::fcntl(pipeFds[1], F_SETFL, ::fcntl(pipeFds[1], F_GETFL) | O_NONBLOCK);
    return std::make_unique<SpoolerPrinter>(pid, pipeFds[1], std::move(wait));
}

}  // namespace

std::unique_ptr<PrinterJob> openTerminalPrinter(std::string& error, PrinterWait wait) {
    const char* named = std::getenv("RTAF_PRINTER");
    // An unset and an empty RTAF_PRINTER both choose lpr.
    const std::string target = named != nullptr ? named : "";
    return target.empty() ? openSpooler(error, std::move(wait)) : openFile(target, error, std::move(wait));
}

}  // namespace rtaf
