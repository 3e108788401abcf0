// The program's start: reads the program's own options, finds the book, makes
// the terminal machine (or, to print the book where there is no terminal, the
// headless one) and one session on the book's folder, runs the reader, and
// turns how it ended into the exit status.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/book_folder.h"
#include "app/command_line.h"
#include "app/options.h"
#include "app/reader.h"
#include "platform/terminal/terminal_headless_machine.h"
#include "platform/terminal/terminal_machine.h"
#include "session/session.h"

namespace {

bool setAndNotEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

int main(int argc, char** argv) {
    using namespace rtaf;
    const ProgramArguments arguments =
        parseProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!arguments.error.empty()) {
        std::fprintf(stderr, "%s\n", arguments.error.c_str());
        return kUsageStatus;
    }
    // --help and --version answer before the terminal is taken over, so that
    // they also work where there is no terminal (a pipe, a script, a package
    // check).
    if (arguments.help || arguments.version) {
        std::printf("%s\n", arguments.help ? usageText().c_str() : kVersionText);
        if (std::fflush(stdout) == 0) return 0;
        std::perror("RTAF: standard output");
        return 1;
    }
    BookFolderCandidates candidates;
    candidates.option = arguments.bookFolder;
    if (setAndNotEmpty("RTAF_BOOK")) candidates.environment = std::getenv("RTAF_BOOK");
    candidates.installed = installedBookFolders();
    const BookFolderChoice book = chooseBookFolder(candidates);
    if (!book.folder) {
        std::fprintf(stderr, "%s\n", book.error.c_str());
        return 1;
    }
    TerminalSettings settings;
    settings.mouse = !arguments.noMouse && !setAndNotEmpty("RTAF_NO_MOUSE");

    // The machine sees only the reader's words, as if they were all it was given.
    std::vector<char*> words{argv[0]};
    for (const std::string& word : arguments.words)
        words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    const int wordCount = static_cast<int>(words.size()) - 1;
    std::string tail;
    for (const std::string& word : arguments.words) tail += word + " ";
    bool printing = false;
    for (const std::string& word : commandTailWords(tail))
        printing = printing || word == "DOPRNTAF";
    // Printing the book needs no terminal: in a pipe or a job of its own it
    // runs headless, and its messages go to standard error.
    const bool headless = printing && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO));

    std::unique_ptr<TerminalMachine> terminal;
    std::unique_ptr<HeadlessMachine> headlessMachine;
    Machine* machine = nullptr;
    try {
        if (headless) {
            headlessMachine = std::make_unique<HeadlessMachine>(wordCount, words.data());
            machine = headlessMachine.get();
        } else {
            terminal = std::make_unique<TerminalMachine>(wordCount, words.data(), settings);
            machine = terminal.get();
        }
    } catch (const TerminalUnavailable& e) {
        std::fprintf(stderr, "RTAF: %s\n", e.what());
        return 1;
    }
    ProgramEnd end;
    std::optional<Session> session;
    try {
        session.emplace(*machine, *book.folder, ".");
        end = runReader(*session);
    } catch (const TerminalSignal&) {
        // A terminal closed or a request to stop ends the run like Alt+X,
        // unless it came while a confirmed bookmark was still waiting for its file.
        end = ProgramEnd{0, session ? session->record.bookmarkSaid : std::string()};
        if (headless) {
            // Without a screen, an unfinished printout must not pass for a finished one.
            end = ProgramEnd{1, "RTAF: the printing was ended before the whole book was printed"};
        } else if (session && session->record.bookmarkPending) {
            end = ProgramEnd{1, "RTAF: the bookmark was not saved: the program was ended while "
                                "waiting for the bookmark file"};
        }
    } catch (const std::exception& e) {
        end = ProgramEnd{1, std::string("RTAF: unexpected failure: ") + e.what()};
    }
    if (terminal) terminal->shutdown();
    if (!end.message.empty()) {
        std::fprintf(end.status == 0 && !headless ? stdout : stderr, "%s\n", end.message.c_str());
    }
    return end.status;
}
