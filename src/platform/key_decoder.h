// Turns what a terminal delivers into the key strokes of the PC keyboard: one
// character byte, or a zero byte and a scan code, with the shift state that
// hot keys are matched on.
//
// KeyInput takes the bytes as read from the terminal: the terminal's own key
// strings (from its description: kcuu1, kf1 ...) are matched first, the
// rest is decoded into characters (UTF-8, or one byte each) and goes to
// KeyDecoder, which also takes keys named some other way (feedKey). Alt+key
// arrives as Esc followed by the key, so an Esc, or the start of a key
// string, is held back until the next input or until the caller reports that
// nothing followed within the escape delay (flush, expire). Cursor and
// function key sequences the description does not list are parsed as well,
// so that they never show up as Alt+[ followed by stray characters. Mouse
// reports (SGR and the older three-byte form) are taken apart here too: the
// wheel turned up or down is the Up or Down key, any other report is dropped
// whole.
//
// Pure logic, no I/O: one decoder per input stream, fed in arrival order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // Whether a named key can come next: not in the middle of a sequence.
    bool betweenSequences() const { return state_ == State::Idle || state_ == State::AfterEsc; }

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

// One key as a terminal description spells it.
struct KeyString {
    std::string bytes;
    TermKey key;
    std::uint8_t modifiers = 0;  // termmod bits
};

// The key strings a terminal description lists, for the keys the PC has:
// `capability` gives a string capability by its terminfo name, or null when
// the description lacks it. Of entries with the same bytes the earlier
// counts.
std::vector<KeyString> keyStringsOf(const std::function<const char*(const char* name)>& capability);

// Bytes read from the terminal in, key strokes out, one at a time so that
// each key acts before the next is looked at.
class KeyInput {
  public:
    KeyInput() : KeyInput({}, true, false) {}
    // `utf8`: the terminal sends UTF-8; otherwise each byte is one character,
    // `byteChar` of it (the byte's own value without it). `eightBitMeta` as
    // for KeyDecoder.
    KeyInput(std::vector<KeyString> keys, bool utf8, bool eightBitMeta,
             const std::function<char32_t(unsigned char)>& byteChar = {});

    // Bytes as they arrived, after any fed before.
    void feed(std::string_view bytes);
    // The next key stroke of what was fed; nothing once all of it is used up
    // or what is left waits for more (pending).
    std::optional<KeyStroke> next();
    // True while bytes or a sequence are held back for what follows.
    bool pending() const { return at_ < bytes_.size() || decoder_.pending(); }
    // Nothing more arrived in time: what is held counts as it stands, for
    // the calls of next() that follow.
    void expire() { expired_ = true; }

  private:
    const KeyString* keyAt(std::string_view rest, bool& partial) const;
    // The character at the start of `rest` and its length; false for an
    // incomplete one at the end.
    bool charAt(std::string_view rest, char32_t& ch, std::size_t& length) const;

    std::vector<KeyString> keys_;
    std::array<bool, 256> startsKey_{};
    std::size_t longestKey_ = 0;
    bool utf8_;
    std::array<char32_t, 256> byteChars_{};
    KeyDecoder decoder_;
    std::string bytes_;
    std::size_t at_ = 0;
    bool expired_ = false;
};

}  // namespace rtaf
