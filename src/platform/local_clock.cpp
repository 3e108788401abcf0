/*
 * Reads the real-time clock, converts it to local seconds since midnight with nanoseconds, and
 * rounds it down to whole PC clock ticks.
 */
#include "platform/local_clock.h"

#include <time.h>

#include "platform/machine.h"
#include "platform/whole_number.h"

namespace rtaf {

double localTimeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    localtime_r(&now.tv_sec, &local);
    const double seconds =
        local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
    // Flooring in ticks makes the value step: 1.0 s gives 18.2 ticks, floored to 18, returning
    // about 0.989 s.
    return floorOf(seconds * kTicksPerSecond) / kTicksPerSecond;
}

}  // namespace rtaf
