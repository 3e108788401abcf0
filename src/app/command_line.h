// The program's own options, read in main() before the terminal is taken
// over: --help, --version, --book DIR (or --book=DIR), --no-mouse, and --
// ending them. Any other argument that begins with '-' is a usage error.
// The remaining arguments are the reader's words (MONO, NS, DOPRNTAF, ?, /?,
// a name), kept in order for the machine's command tail.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rtaf {

struct ProgramArguments {
    bool help = false;
    bool version = false;
    bool noMouse = false;
    std::optional<std::string> bookFolder;
    std::vector<std::string> words;
    // A usage error as one line, ready for standard error; empty when none.
    std::string error;
};

// Reads the arguments after the program name. The first --help, --version or
// usage error ends the reading, so what follows it is not looked at.
ProgramArguments parseProgramArguments(const std::vector<std::string>& arguments);

// The text --help prints: synopsis, words and options, environment, files and
// exit statuses, in lines of at most 79 characters.
std::string usageText();

// Exit status for a usage error, as is usual on Linux.
inline constexpr int kUsageStatus = 2;

}  // namespace rtaf
