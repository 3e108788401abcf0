/*
 * Maps a typed character to its US keyboard scan code: control keys by name, others by position in
 * a keyboard row, else 0.
 */
#include "platform/key_codes.h"

#include <cctype>
#include <string_view>

namespace rtaf {

std::uint8_t scanCodeOfChar(std::uint8_t ch) {
    // Rows of the keyboard with the scan code of their first key.
    struct KeyRow {
        std::string_view keys;
        std::uint8_t first;
    };
    static constexpr KeyRow kRows[] = {
        {"1234567890-=", 2}, {"qwertyuiop[]", 16}, {"asdfghjkl;'`", 30}, {"\\zxcvbnm,./", 43}};
    switch (ch) {
        case chr::kEsc: return scan::kEsc;
        case chr::kBackspace: return scan::kBackspace;
        case chr::kTab: return scan::kTab;
        case chr::kEnter: return scan::kEnter;
        case ' ': return scan::kSpace;
        default: break;
    }
    // Lowering makes capitals share their letter's key code.
    const char lower = static_cast<char>(std::tolower(ch));
    for (const KeyRow& row : kRows) {
        const auto pos = row.keys.find(lower);
        // Codes run consecutively along a row: 'e' at index 2 of the second row gives 16+2=18.
        if (pos != std::string_view::npos) return static_cast<std::uint8_t>(row.first + pos);
    }
    return 0;
}

}  // namespace rtaf
