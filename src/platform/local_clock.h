// The PC's time of day from the local clock, for the machines that run on
// a real one.
#pragma once

namespace rtaf {

// Seconds since local midnight, moving in whole clock ticks as the PC's
// clock does.
double localTimeOfDay();

}  // namespace rtaf
