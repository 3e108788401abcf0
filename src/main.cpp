// The program's start: makes the terminal machine and one session on the
// current folder, runs the reader, and turns how it ended into the exit status.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/terminal_machine.h"
#include "session/options.h"
#include "session/reader.h"
#include "session/session.h"

int main(int argc, char** argv) {
    using namespace rtaf;
    // --help and --version answer before the terminal is taken over, so that
    // they also work where there is no terminal (a pipe, a script, a package
    // check). Every other word, ? and /? included, is the reader's to handle.
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    if (const auto reply = replyWithoutTerminal(tail)) {
        std::printf("%s\n", reply->c_str());
        if (std::fflush(stdout) == 0) return 0;
        std::perror("RTAF: standard output");
        return 1;
    }
    std::unique_ptr<TerminalMachine> machine;
    try {
        machine = std::make_unique<TerminalMachine>(argc, argv);
    } catch (const TerminalUnavailable& e) {
        std::fprintf(stderr, "RTAF: %s\n", e.what());
        return 1;
    }
    ProgramEnd end;
    std::optional<Session> session;
    try {
        session.emplace(*machine, ".");
        end = runReader(*session);
    } catch (const TerminalSignal&) {
        // A terminal closed or a request to stop ends the run like Alt+X,
        // unless it came while a confirmed bookmark was still waiting for its file.
        end = ProgramEnd{0, {}};
        if (session && session->bookmarkPending) {
            end = ProgramEnd{1, "RTAF: the bookmark was not saved: the program was ended while "
                                "waiting for the bookmark file"};
        }
    } catch (const std::exception& e) {
        end = ProgramEnd{1, std::string("RTAF: unexpected failure: ") + e.what()};
    }
    machine->shutdown();
    if (!end.message.empty()) std::fprintf(end.status == 0 ? stdout : stderr, "%s\n", end.message.c_str());
    return end.status;
}
