// The last word-or-phrase go-to, which "Repeat Last" goes on from.
#pragma once

#include <cstdint>
#include <string>

namespace rtaf {

struct LastFound {
    std::string text;       // the phrase
    std::int32_t end = 0;   // where it was last found
};

}  // namespace rtaf
