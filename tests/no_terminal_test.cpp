// The built program where there is no terminal, as a script, a package check
// or a cron job starts it: its own options and their errors, finding the book,
// and printing the book. Nothing here may wait for a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "scratch_folder.h"

namespace rtaf {
namespace {

struct Outcome {
    int status = -1;  // the exit status, or -1 when it did not exit
    std::string out;  // read through a pipe
    std::string err;
};

class NoTerminalTest : public ::testing::Test {
  protected:
    // Runs `program` in `directory` with standard input /dev/null, standard
    // output a pipe and exactly the environment given.
    // `meanwhile` is given the program's process id before its output is read.
    Outcome run(const std::vector<std::string>& arguments,
                std::vector<std::string> environment = {},
                const std::filesystem::path& directory = {},
                const std::string& program = RTAF_BINARY,
                const std::function<void(pid_t)>& meanwhile = {}) {
        const std::filesystem::path where = directory.empty() ? folder.path() : directory;
        const std::string errors = (folder / "stderr").string();
        int out[2];
        if (pipe(out) != 0) return {};
        const pid_t pid = fork();
        if (pid == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || err < 0 || chdir(where.c_str()) != 0) _exit(127);
            dup2(in, 0);
            dup2(out[1], 1);
            dup2(err, 2);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            std::vector<char*> envp;
            for (auto& e : environment) envp.push_back(e.data());
            envp.push_back(nullptr);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        ::close(out[1]);
        if (meanwhile) meanwhile(pid);
        Outcome result;
        char buffer[4096];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            result.out.append(buffer, static_cast<std::size_t>(n));
        ::close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
        result.err = folder.read("stderr");
        return result;
    }

    // A small book of its own in `name` (printing copies whatever the book file holds).
    std::filesystem::path makeBook(const std::string& name) {
        std::filesystem::create_directories(folder / name);
        folder.write(name + "/taftxt.dat", "THE BOOK IN " + name + "\r\n");
        folder.write(name + "/taftitle.ovl", "title\r\n");
        return folder / name;
    }

    testing::ScratchFolder folder;
};

TEST_F(NoTerminalTest, HelpAndVersionAnswerOnStandardOutput) {
    const struct {
        std::vector<std::string> arguments;
        std::string firstLine;
    } cases[] = {
        {{"--help"}, "Usage: RTAF [--book DIR] [--no-mouse] [MONO] [NS] [DOPRNTAF] [NAME]"},
        {{"MONO", "--help", "-z"},
         "Usage: RTAF [--book DIR] [--no-mouse] [MONO] [NS] [DOPRNTAF] [NAME]"},
        {{"--version"}, "RTAF " RTAF_VERSION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        // No book anywhere near: neither needs one.
        const Outcome r = run(c.arguments);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.firstLine);
        EXPECT_EQ(r.err, "");
    }
    EXPECT_NE(run({"--help"}).out.find("Exit status: 0"), std::string::npos);
}

TEST_F(NoTerminalTest, AnOptionNotOursIsAUsageErrorOfOneLine) {
    makeBook(".");
    const struct {
        std::vector<std::string> arguments;
        std::string quoted;
    } cases[] = {
        {{"-z"}, "'-z'"},
        {{"-h"}, "'-h'"},
        {{"Reader", "--frobnicate"}, "'--frobnicate'"},
        {{"DOPRNTAF", "--book"}, "'--book'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quoted);
        const Outcome r = run(c.arguments, {"RTAF_PRINTER=" + (folder / "out.prn").string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_NE(r.err.find(c.quoted), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Try 'RTAF --help'"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "out.prn"));
}

TEST_F(NoTerminalTest, PrintingTheBookNeedsNoTerminal) {
    makeBook(".");
    const std::string printer = (folder / "out.prn").string();
    Outcome r = run({"doprntaf"}, {"RTAF_PRINTER=" + printer});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(folder.read("out.prn"), "THE BOOK IN .\r\n");

    // A printer that cannot be used: the reason on standard error, status 1.
    r = run({"DOPRNTAF"}, {"RTAF_PRINTER=" + (folder / "missing" / "out.prn").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("RTAF: cannot print: cannot open the printer"), std::string::npos)
        << r.err;

    // Without the print word, a run still needs a terminal and says so.
    r = run({"Reader"}, {"RTAF_PRINTER=" + printer});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("must be a terminal"), std::string::npos) << r.err;
}

// The print waits for a printer that stops taking lines where a signal gets
// in: SIGTERM ends the run at once.
TEST_F(NoTerminalTest, APrinterThatStopsTakingLinesStillEndsOnASignal) {
    folder.copySampleBook();
    const std::string fifo = (folder / "printer").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // open, never read
    ASSERT_GE(reader, 0);
    bool endedInTime = false;
    const Outcome r = run({"DOPRNTAF"}, {"RTAF_PRINTER=" + fifo}, {}, RTAF_BINARY, [&](pid_t pid) {
        // The book is many times what a pipe holds: by now the printing waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        kill(pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!endedInTime && std::chrono::steady_clock::now() < deadline) {
            siginfo_t info{};
            endedInTime =
                waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!endedInTime) kill(pid, SIGKILL);
    });
    EXPECT_TRUE(endedInTime);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("before the whole book was printed"), std::string::npos) << r.err;
    ::close(reader);
}

TEST_F(NoTerminalTest, TheBookIsFoundFromTheOptionTheEnvironmentHereOrTheInstallation) {
    const auto here = makeBook("here");
    const auto other = makeBook("other");
    const auto empty = folder / "empty";
    std::filesystem::create_directory(empty);
    // An installation moved away from where it was built for: the book is
    // found from where the program is.
    const auto bin = folder / "moved" / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(RTAF_BINARY, bin / "RTAF");
    const auto installed = (bin / RTAF_BOOK_FROM_BINDIR).lexically_normal();
    std::filesystem::create_directories(installed);
    for (const char* name : {"taftxt.dat", "taftitle.ovl"})
        std::filesystem::copy_file(other / name, installed / name);

    const std::string printer = "RTAF_PRINTER=" + (folder / "out.prn").string();
    const struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::filesystem::path directory;
        std::string program;
        std::string printed;  // the book printed; empty: an error that names `named`
        std::string named;
    } cases[] = {
        {"--book",
         {"--book", other.string(), "DOPRNTAF"},
         {printer},
         here,
         RTAF_BINARY,
         "other",
         ""},
        {"--book=",
         {"DOPRNTAF", "--book=" + other.string()},
         {printer},
         here,
         RTAF_BINARY,
         "other",
         ""},
        {"RTAF_BOOK",
         {"DOPRNTAF"},
         {printer, "RTAF_BOOK=" + other.string()},
         here,
         RTAF_BINARY,
         "other",
         ""},
        {"--book before RTAF_BOOK",
         {"--book", here.string(), "DOPRNTAF"},
         {printer, "RTAF_BOOK=" + other.string()},
         empty,
         RTAF_BINARY,
         "here",
         ""},
        {"the current folder",
         {"DOPRNTAF"},
         {printer, "RTAF_BOOK="},
         here,
         RTAF_BINARY,
         "here",
         ""},
        {"the installation", {"DOPRNTAF"}, {printer}, empty, (bin / "RTAF").string(), "other", ""},
        {"--book without the book",
         {"--book", empty.string(), "DOPRNTAF"},
         {printer},
         here,
         RTAF_BINARY,
         "",
         empty.string() + " (--book)"},
        {"RTAF_BOOK without the book",
         {"DOPRNTAF"},
         {printer, "RTAF_BOOK=" + empty.string()},
         here,
         RTAF_BINARY,
         "",
         empty.string() + " (RTAF_BOOK)"},
        {"nowhere", {"DOPRNTAF"}, {printer}, empty, RTAF_BINARY, "", ". (the current folder)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder / "out.prn");
        const Outcome r = run(c.arguments, c.environment, c.directory, c.program);
        if (!c.printed.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(folder.read("out.prn"), "THE BOOK IN " + c.printed + "\r\n");
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(std::filesystem::exists(folder / "out.prn"));
        EXPECT_EQ(r.err.rfind("RTAF: cannot find the book", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace rtaf
