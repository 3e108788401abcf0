// Answers to keys that cannot be used, and timed pauses.
//
// showAlert sounds a short burst of random tones, or in quiet mode shows the
// message on the bottom row of the text window for three seconds. refuseKey
// is the alert that answers a key that cannot be used: it also drops what was
// typed ahead, so a flood of wrong keys costs one alert, not one each.
// waitOrKey pauses but ends early on a key, which it leaves waiting for what
// follows and reports by setting redrawPage; waitOrTakeKey is the pause that
// asks for any key and takes it.
#pragma once

#include <string>

namespace rtaf {

struct Display;

void showAlert(Display& d, std::string& message);
void showAlert(Display& d, std::string&& message);
void refuseKey(Display& d, std::string&& message);
void waitOrKey(Display& d, double seconds);
void waitOrTakeKey(Display& d, double seconds);

}  // namespace rtaf
