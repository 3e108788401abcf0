// Turns what a terminal delivers into the key strokes of the PC keyboard: one
// character byte, or a zero byte and a scan code, with the shift state that
// hot keys are matched on.
//
// The terminal library recognises most function and cursor keys itself and
// hands them over as named keys (feedKey); everything else arrives as
// characters (feedChar). Alt+key arrives as Esc followed by the key, so an Esc
// is held back until the next input or until the caller reports that nothing
// followed within the escape delay (flush). Cursor and function key sequences
// the terminal library did not recognise are parsed here as well, so that they
// never show up as Alt+[ followed by stray characters. Mouse reports (SGR and
// the older three-byte form) are taken apart here too: the wheel turned up or
// down is the Up or Down key, any other report is dropped whole.
//
// Pure logic, no I/O: one decoder per input stream, fed in arrival order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/machine.h"

namespace rtaf {

// A typed character the PC's code page lacks: an extended key of no scan
// code, which nothing uses, so it is answered as a key that cannot be used.
inline constexpr KeyStroke kForeignKey{0, 0, 0};

// Keys a terminal names, independent of any terminal library's numbering.
enum class TermKey : std::uint8_t {
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    Backspace,
    Enter,
    BackTab,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

// F1 to F12 by number; nothing for other numbers.
std::optional<TermKey> functionKey(int number);

// Modifier bits of a named key, as terminals number them (their modifier
// parameter minus 1).
namespace termmod {
inline constexpr std::uint8_t kShift = 1;
inline constexpr std::uint8_t kAlt = 2;
inline constexpr std::uint8_t kCtrl = 4;
}  // namespace termmod

class KeyDecoder {
  public:
    // With `eightBitMeta` a character 128-255 means Alt and the character in
    // the low 7 bits, as terminals that send Meta by the eighth bit do; only
    // sensible when the input is not UTF-8.
    explicit KeyDecoder(bool eightBitMeta = false) : eightBitMeta_(eightBitMeta) {}

    // One character (a Unicode code point). Returns the key stroke it
    // completes, if any.
    std::optional<KeyStroke> feedChar(char32_t ch);
    // One key the terminal library recognised, with modifier bits (termmod).
    std::optional<KeyStroke> feedKey(TermKey key, std::uint8_t modifiers = 0);
    // Nothing more arrived in time: completes what is held back (a lone Esc).
    std::optional<KeyStroke> flush();
    // True while input is held back waiting for what follows.
    bool pending() const { return state_ != State::Idle; }

  private:
    enum class State { Idle, AfterEsc, Csi, Ss3, MouseBytes };

    std::optional<KeyStroke> plainChar(char32_t ch) const;
    std::optional<KeyStroke> altChar(char32_t ch) const;
    std::optional<KeyStroke> sequenceEnd(char final);

    bool eightBitMeta_;
    State state_ = State::Idle;
    std::string params_;
    int mouseBytes_ = 0;  // of a three-byte mouse report, read so far
    int mouseButton_ = 0;
};

}  // namespace rtaf
