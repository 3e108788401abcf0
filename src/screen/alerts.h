// Answers to keys that cannot be used, and timed pauses.
//
// showAlert sounds a short burst of random tones, or in quiet mode shows the
// message on the bottom row of the text window for three seconds. waitOrKey
// pauses but ends early on a key, which it consumes and reports by setting
// redrawPage.
#pragma once

#include <string>

namespace rtaf {

class Session;

void showAlert(Session& s, std::string& message);
void showAlert(Session& s, std::string&& message);
void waitOrKey(Session& s, double seconds);

}  // namespace rtaf
