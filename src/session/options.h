// The option words of the command line and the TAF environment entry.
//
//   MONO      monochrome colours          NS        messages instead of beeps
//   ? or /?   command-line help, then end  DOPRNTAF  print the whole book, then end
//   --help    as /?                        --version print the version, then end
//   any other word is the reader's name (the last one counts).
// The environment entry TAF=...MONO or TAF=...NS, and NO_COLOR set to
// anything, select the same display options.
#pragma once

#include <string>
#include <vector>

namespace rtaf {

class Session;

void readEnvironment(Session& s);
void parseCommandLine(Session& s);
[[noreturn]] void showCommandHelp(Session& s);

// Lower-cases A-Z and turns the first character into the one 32 below it, so
// that a name typed in any case is stored as Name. Uses readerNameLength as the
// name's length.
std::string capitaliseName(const Session& s, const std::string& name);

// The words of a command tail: capitals, split at blanks.
std::vector<std::string> commandTailWords(const std::string& tail);

inline constexpr const char* kVersionText = "RTAF 0.1.0";

}  // namespace rtaf
