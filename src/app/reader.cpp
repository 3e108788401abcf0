/*
 * Runs a session until a ProgramEnd is thrown, then closes all files and returns that end.
 */
#include "app/reader.h"

#include "app/clock.h"
#include "app/opening.h"
#include "session/session.h"

namespace rtaf {

ProgramEnd runReader(Session& s) {
    try {
        initialiseSession(s);
        installTraps(s);
        runOpeningSequence(s);
    } catch (ProgramEnd& end) {
        s.closeAllFiles();
        return end;
    }
}

}  // namespace rtaf
