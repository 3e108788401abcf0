// Folding the book's text to capitals, for the searches that ignore case:
// only the ASCII letters a-z change; every other byte, the book's marks and
// graphics above 127 among them, stays as it is.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace rtaf {

inline char capitalOf(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Eight bytes at a time: whole books are folded on every such search.
inline void foldToCapitals(char* bytes, std::size_t size) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        // Per byte, with no carry into the next: the low seven bits plus an
        // offset sets the high bit from 'a' on, and from just past 'z' on.
        const std::uint64_t low = word & ~kHighBits;
        const std::uint64_t fromA = low + kOnes * (0x80 - 'a');
        const std::uint64_t pastZ = low + kOnes * (0x80 - 'z' - 1);
        // A letter's high bit moved down to the case bit (0x20), which a
        // small letter has set and its capital has clear.
        const std::uint64_t small = (fromA ^ pastZ) & ~word & kHighBits;
        word ^= small >> 2;
        std::memcpy(bytes + i, &word, sizeof word);
    }
    for (; i < size; ++i) bytes[i] = capitalOf(bytes[i]);
}

inline void foldToCapitals(std::string& bytes) { foldToCapitals(bytes.data(), bytes.size()); }

}  // namespace rtaf
