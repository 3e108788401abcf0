/*
 * Picks the monochrome or colour variant of a scheme pair by monoFlag and makes it the screen's
 * current colour pair for later writes.
 */
#include "screen/colours.h"

#include "session/session.h"

namespace rtaf {

void setColours(Session& s, const SchemePair& pair) {
    const ColourPair& chosen = s.monoFlag ? pair.mono : pair.colour;
    s.screen.setColour(chosen.foreground, chosen.background);
}

void setNormalColours(Session& s) { setColours(s, scheme::kNormal); }
void setBarColours(Session& s) { setColours(s, scheme::kBar); }
void setFieldColours(Session& s) { setColours(s, scheme::kField); }

}  // namespace rtaf
