// What the machines on a real computer (the terminal machine and the
// headless one) take from the system alike: the local clock, the
// environment, the command line, and time spans for ppoll.
#pragma once

#include <time.h>

#include <string>
#include <vector>

namespace rtaf {

// Seconds since local midnight, moving in whole clock ticks as the PC's
// clock does.
double localTimeOfDay();

// `seconds` (not negative) as a timespec.
timespec timespecOf(double seconds);

// The process's environment entries, NAME=value each.
std::vector<std::string> processEnvironment();

// argv[1..] joined by single blanks: the command tail the reader is given.
std::string commandTailOf(int argc, char** argv);

}  // namespace rtaf
