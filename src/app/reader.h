// A whole run of the reader on a session: start-up, the opening sequence and
// the main loop, until the program ends. Returns how it ended.
#pragma once

#include "core/program_end.h"

namespace rtaf {

class Session;

ProgramEnd runReader(Session& s);

}  // namespace rtaf
