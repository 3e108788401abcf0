// What the main loop hands to the operation it runs: the key just read, and
// for a function key its number.
#pragma once

#include <cstdint>
#include <string>

namespace rtaf {

struct LoopState {
    std::string lastKey;
    std::int16_t functionKey = 0;
};

}  // namespace rtaf
