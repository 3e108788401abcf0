// What the random-input tests share: the length and seed of a run, which a
// longer run sets in the environment (RTAF_FUZZ_KEYS, RTAF_FUZZ_SEED), and
// the bundled sample book's text.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace rtaf::testing {

// The positive whole number in environment entry `name`, or `fallback`.
inline long fuzzSetting(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end && *end == '\0' && value > 0 ? value : fallback;
}

inline std::string sampleBookBytes() {
    std::ifstream in(std::filesystem::path(RTAF_BOOK_DIR) / "taftxt.dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace rtaf::testing
