// Turns a browser's key event into a key stroke of the PC keyboard. The
// browser names keys ("PageDown", "F2", "x") and reports the modifiers
// apart; the names go through the same key decoder as a terminal's keys, so
// a key means the same thing in both places.
//
// Pure logic, free of any browser header, so it is tested natively.
#pragma once

#include <optional>
#include <string>

#include "platform/machine.h"

namespace rtaf {

// What a keydown event tells: `key` is the event's key (UTF-8), `code` the
// physical key ("KeyX", "Digit1"), which Alt+letter is read from because
// Alt changes the typed character on some layouts.
struct WebKey {
    std::string key;
    std::string code;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
};

// The key stroke, or nothing for a key the reader never sees (a lone
// modifier, a dead key, a key the PC keyboard lacks a name for, Ctrl with a
// character). The browser should keep its own meaning for such keys.
std::optional<KeyStroke> webKeyStroke(const WebKey& event);

}  // namespace rtaf
