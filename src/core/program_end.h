// The end of a run. Every way the program ends (quit, the immediate exit, the
// command-line help, batch printing, a refusal, a file that cannot be used) is
// thrown as a ProgramEnd and caught once, at the top of the run, so that every
// file is closed by its owner and the terminal is given back before the
// process exits. Tests receive the same value from runReader().
#pragma once

#include <cstring>
#include <string>

namespace rtaf {

struct ProgramEnd {
    int status = 0;
    // Shown to the reader after the terminal is given back; empty for a normal end.
    std::string message;
};

// "RTAF: <what> <path>: <reason>".
inline std::string fileErrorMessage(const std::string& what, const std::string& path, int error) {
    return "RTAF: " + what + " " + path + ": " + std::strerror(error);
}

}  // namespace rtaf
