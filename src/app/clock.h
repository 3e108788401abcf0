// The two handlers that run between steps of whatever the reader is doing:
// the clock in the header row, redrawn once a minute, and the Alt+M toggle of
// the key legend. installTraps sets up the hot keys and the timer at start.
#pragma once

#include <string>

namespace rtaf {

class Session;

void installTraps(Session& s);
void showClock(Session& s);
void toggleLegend(Session& s);

// "hh:mm:ss" for a time of day in seconds since midnight.
std::string timeOfDayText(double secondsSinceMidnight);
// The header's clock text for "hh:mm:ss": " 3:07pm " style, with amPm set to
// "am " or "pm ".
std::string clockText(const std::string& hhmmss, std::string& amPm);

inline constexpr double kClockPeriodSeconds = 60.0;

}  // namespace rtaf
