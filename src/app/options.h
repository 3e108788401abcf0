// The option words of the command line and the TAF environment entry.
//
//   MONO      monochrome colours          NS        messages instead of beeps
//   ? or /?   command-line help, then end  DOPRNTAF  print the whole book, then end
//   any other word is the reader's name (the last one counts).
// The program's own options (--help, --book ...) are taken out before the
// tail reaches the reader (command_line.h).
// The environment entry TAF=...MONO or TAF=...NS, and NO_COLOR set to a
// non-empty value, select the same display options.
#pragma once

#include <string>
#include <vector>

namespace rtaf {

class Session;

void readEnvironment(Session& s);
void parseCommandLine(Session& s);
[[noreturn]] void showCommandHelp(Session& s);

// Lower-cases the letters and capitalises the first character when it is a
// letter, so that a name typed in any case is stored as Name; letters are
// those of code page 437. Uses readerNameLength as the name's length.
std::string capitaliseName(const Session& s, const std::string& name);

// The words of a command tail: capitals, split at blanks.
std::vector<std::string> commandTailWords(const std::string& tail);

// RTAF_VERSION is the project version, defined by the build (CMakeLists.txt).
#ifndef RTAF_VERSION
#error "RTAF_VERSION is not defined: build with CMake"
#endif
inline constexpr const char* kVersionText = "RTAF " RTAF_VERSION;

}  // namespace rtaf
