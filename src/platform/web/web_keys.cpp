#include "platform/web/web_keys.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/key_codes.h"
#include "platform/key_decoder.h"

namespace rtaf {

namespace {

constexpr std::array<std::pair<std::string_view, TermKey>, 22> kNamedKeys{{
    {"ArrowUp", TermKey::Up},
    {"ArrowDown", TermKey::Down},
    {"ArrowLeft", TermKey::Left},
    {"ArrowRight", TermKey::Right},
    {"Home", TermKey::Home},
    {"End", TermKey::End},
    {"PageUp", TermKey::PageUp},
    {"PageDown", TermKey::PageDown},
    {"Insert", TermKey::Insert},
    {"Delete", TermKey::Delete},
    {"Backspace", TermKey::Backspace},
    {"Enter", TermKey::Enter},
    {"F1", TermKey::F1},
    {"F2", TermKey::F2},
    {"F3", TermKey::F3},
    {"F4", TermKey::F4},
    {"F5", TermKey::F5},
    {"F6", TermKey::F6},
    {"F7", TermKey::F7},
    {"F8", TermKey::F8},
    {"F9", TermKey::F9},
    {"F10", TermKey::F10},
}};

// The one code point of `text`, or nothing when it holds more or is not UTF-8.
std::optional<char32_t> singleCodePoint(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = lead < 0x80         ? 1
                         : (lead >> 5) == 6  ? 2
                         : (lead >> 4) == 14 ? 3
                         : (lead >> 3) == 30 ? 4
                                             : 0;
    if (length == 0 || text.size() != length) return std::nullopt;
    char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next >> 6) != 2) return std::nullopt;
        ch = ch << 6 | (next & 0x3F);
    }
    return ch;
}

// The character a physical letter or digit key types unshifted on a US
// keyboard, from the event's code ("KeyX" gives 'x', "Digit1" '1').
std::optional<char32_t> usCharOfCode(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<char32_t>(code[3] - 'A' + 'a');
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return static_cast<char32_t>(code[5]);
    return std::nullopt;
}

}  // namespace

std::optional<KeyStroke> webKeyStroke(const WebKey& event) {
    KeyDecoder decoder;
    const std::uint8_t modifiers = static_cast<std::uint8_t>((event.shift ? termmod::kShift : 0) |
                                                             (event.alt ? termmod::kAlt : 0) |
                                                             (event.ctrl ? termmod::kCtrl : 0));
    for (const auto& [name, key] : kNamedKeys) {
        if (event.key == name) return decoder.feedKey(key, modifiers);
    }
    if (event.key == "Escape") {
        decoder.feedChar(chr::kEsc);
        return decoder.flush();
    }
    if (event.key == "Tab") {
        if (event.shift) return decoder.feedKey(TermKey::BackTab, modifiers);
        return decoder.feedChar(U'\t');
    }
    std::optional<char32_t> ch = singleCodePoint(event.key);
    // AltGr arrives as Ctrl+Alt; what it typed is an ordinary character.
    if (event.alt && event.ctrl) return ch ? decoder.feedChar(*ch) : std::nullopt;
    if (event.alt) {
        // Alt+letter is the key, whatever the layout makes of it.
        if (const auto us = usCharOfCode(event.code)) {
            ch = *us;
            if (event.shift && *ch >= U'a' && *ch <= U'z') *ch -= U'a' - U'A';
        }
        if (!ch) return std::nullopt;
        decoder.feedChar(chr::kEsc);
        return decoder.feedChar(*ch);
    }
    if (!ch) return std::nullopt;
    // Ctrl+character is the browser's (copy, find, zoom, reload): the reader
    // has no use for control codes.
    if (event.ctrl) return std::nullopt;
    return decoder.feedChar(*ch);
}

}  // namespace rtaf
