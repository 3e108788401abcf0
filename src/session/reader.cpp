/*
 * Runs one reading session from start values through the opening sequence; a thrown ProgramEnd
 * closes the session's files and is returned.
 */
#include "session/reader.h"

#include "session/clock.h"
#include "session/command_keys.h"
#include "session/opening.h"
#include "session/session.h"

namespace rtaf {

ProgramEnd runReader(Session& s) {
    try {
        initialiseSession(s);
        installTraps(s);
        installCommandKeys(s);
        runOpeningSequence(s);
    } catch (ProgramEnd& end) {
        s.closeAllFiles();
        return end;
    }
}

}  // namespace rtaf
