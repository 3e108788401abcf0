// The printer of the terminal machine. Lines go to the file or device named by
// the environment variable RTAF_PRINTER (appended, each ended by CR LF as a
// printer expects), or without it to the system's print spooler, `lpr`, run
// directly without a shell and fed through a pipe (lines ended by LF, as the
// spooler expects text). Every failure comes back as an error text naming the
// cause; nothing here ends the program.
//
// A broken pipe to the spooler is reported as a write error, so the process
// must ignore SIGPIPE while printing (the terminal machine does).
#pragma once

#include <memory>
#include <string>

#include "platform/machine.h"

namespace rtaf {

// `target` is the value of RTAF_PRINTER; empty means "use the spooler".
std::unique_ptr<PrinterJob> openTerminalPrinter(const std::string& target, std::string& error);

}  // namespace rtaf
