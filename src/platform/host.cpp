/*
 * Reads the host's local time of day, environment and command line, and converts seconds to a
 * timespec; the functions share no state.
 */
#include "platform/host.h"

#include "core/whole_number.h"
#include "platform/machine.h"

extern char** environ;

namespace rtaf {

double localTimeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    localtime_r(&now.tv_sec, &local);
    const double seconds =
        local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
    // Rounds down to whole ticks, so a reading between two ticks reports the earlier one.
    return floorOf(seconds * kTicksPerSecond) / kTicksPerSecond;
}

timespec timespecOf(double seconds) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(seconds);
    // The fraction becomes nanoseconds: 1.25 gives 1 s and 250000000 ns.
    t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
    return t;
}

std::vector<std::string> processEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

std::string commandTailOf(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    return tail;
}

}  // namespace rtaf
