// The program's start: makes the terminal machine and one session on the
// current folder, runs the reader, and turns how it ended into the exit status.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    for (int i = 1; i < argc; ++i) tail += (i > 1 ? " " : "") + std::string(argv[i]);
    if (const auto reply = replyWithoutTerminal(tail)) {
        std::printf("%s\n", reply->c_str());
        if (std::fflush(stdout) == 0) return 0;
        std::perror("RTAF: standard output");
        return 1;
    }
    // Mouse reporting is the terminal's business, not the reader's: its word
    // never reaches the reader, who would take it for a name.
    TerminalSettings settings;
    const char* noMouse = std::getenv("RTAF_NO_MOUSE");
    if (noMouse != nullptr && *noMouse != '\0') settings.mouse = false;
    std::vector<char*> words{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (strcasecmp(argv[i], "--no-mouse") == 0) {
            settings.mouse = false;
        } else {
            words.push_back(argv[i]);
        }
    }
    std::unique_ptr<TerminalMachine> machine;
    try {
        machine = std::make_unique<TerminalMachine>(static_cast<int>(words.size()), words.data(),
                                                    settings);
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
        end = ProgramEnd{0, session ? session->bookmarkSaid : std::string()};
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
