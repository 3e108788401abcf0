/*
 * Picks the mono or colour half of a scheme pair by monoFlag and makes it the screen's current
 * colours.
 */
#include "ui/colours.h"

#include "ui/display.h"

namespace rtaf {

void setColours(Display& d, const SchemePair& pair) {
    const ColourPair& chosen = d.monoFlag ? pair.mono : pair.colour;
    d.screen.setColour(chosen.foreground, chosen.background);
}

void setNormalColours(Display& d) { setColours(d, scheme::kNormal); }
void setBarColours(Display& d) { setColours(d, scheme::kBar); }
void setFieldColours(Display& d) { setColours(d, scheme::kField); }

}  // namespace rtaf
