// The printer of the terminal machine. Lines go to the file or device named by
// the environment variable RTAF_PRINTER (appended, each ended by CR LF as a
// printer expects), or without it to the system's print spooler, `lpr`, run
// directly without a shell and fed through a pipe (lines ended by LF, as the
// spooler expects text). Every failure comes back as an error text naming the
// cause; nothing here ends the program.
//
// A broken pipe to the spooler is reported as a write error, so the process
// must ignore SIGPIPE while printing (the terminal machine does).
//
// Nothing here blocks: a FIFO or device that does not take the lines, and a
// spooler that is slow to finish, are waited for through `wait`, the
// terminal machine's wait, which ends the program by throwing when a signal
// asks for that.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/machine.h"

namespace rtaf {

// Returns when `fd` takes output, or (`fd` negative) after `seconds`; a
// negative `seconds` waits as long as it takes.
using PrinterWait = std::function<void(int fd, double seconds)>;

// The printer RTAF_PRINTER names; without it (or empty), the spooler.
std::unique_ptr<PrinterJob> openTerminalPrinter(std::string& error, PrinterWait wait);

}  // namespace rtaf
