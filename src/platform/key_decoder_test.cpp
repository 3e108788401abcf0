/*
 * Tests that terminal input turns into the PC key strokes the reader expects, first through
 * KeyDecoder and then through KeyInput. Each KeyDecoder case is a list of Input values
 * (characters, named keys or flushes) fed one by one into a fresh decoder by decode(). Every
 * stroke it returns is collected, and describe() renders the result as text so a failing EXPECT_EQ
 * shows both sides. The KeyInput tests build key strings from a small terminal description with
 * describedKeys(). They then feed raw byte reads, calling expire() where a read is empty, and
 * drain next() after each read.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/key_codes.h"

namespace rtaf {
namespace {

// One thing the terminal delivers: characters, a named key, or "nothing more
// came within the escape delay".
struct Input {
    // Kind picks which fields count: chars for Chars, key and modifiers for Key, none for Flush;
    // key defaults to Up only so the aggregate is complete.
    enum class Kind { Chars, Key, Flush } kind;
    std::u32string chars;
    TermKey key = TermKey::Up;
    std::uint8_t modifiers = 0;
};

Input text(std::u32string chars) {
    // The aggregate initialiser leaves key at Up and modifiers at 0; the decode loop ignores both
    // for Chars.
    return Input{Input::Kind::Chars, std::move(chars)};
}
Input key(TermKey k, std::uint8_t modifiers = 0) {
    return Input{Input::Kind::Key, {}, k, modifiers};
}
Input flush() {
    return Input{Input::Kind::Flush, {}};
}

// A new decoder per call keeps cases independent. A sequence still pending after the last input
// yields nothing, because nothing flushes it at the end, so "Esc waits for what follows" expects
// no stroke.
std::vector<KeyStroke> decode(const std::vector<Input>& inputs, bool eightBitMeta = false) {
    KeyDecoder decoder(eightBitMeta);
    std::vector<KeyStroke> strokes;
    // An empty optional means the decoder took the input without completing a stroke yet, for
    // example the Esc and '[' of a cursor sequence.
    const auto take = [&](std::optional<KeyStroke> stroke) {
        if (stroke) strokes.push_back(*stroke);
    };
    for (const Input& in : inputs) {
        switch (in.kind) {
            case Input::Kind::Chars:
                // Characters are fed one at a time, so every multi-character sequence exercises
                // the state the decoder carries between calls.
                for (char32_t ch : in.chars) take(decoder.feedChar(ch));
                break;
            case Input::Kind::Key:
                take(decoder.feedKey(in.key, in.modifiers));
                break;
            case Input::Kind::Flush:
                // A flush ends whatever the decoder holds, turning a lone Esc into the Esc key or
                // an unfinished "Esc [" into Alt+[.
                take(decoder.flush());
                break;
        }
    }
    return strokes;
}

// Strokes are compared as text so failures print every field; {'a', 30, 0} becomes "{97,30,0}".
std::string describe(const std::vector<KeyStroke>& strokes) {
    std::string out;
    for (const KeyStroke& s : strokes) {
        out += '{' + std::to_string(s.ch) + "," + std::to_string(s.scan) + "," +
               std::to_string(s.shiftState) + "}";
    }
    return out;
}

constexpr std::uint8_t kAlt = shift::kAlt;
constexpr std::uint8_t kCtrl = shift::kCtrl;
// Both shift bits together are what the cases expect when Alt comes with an uppercase letter, as
// in "Alt+Shift+X is not Alt+X".
constexpr std::uint8_t kBothShifts = shift::kLeftShift | shift::kRightShift;

// Character 0 marks an extended key, so only the scan code and shift state distinguish these
// strokes.
KeyStroke extended(std::uint8_t scanCode, std::uint8_t state = 0) {
    return {0, scanCode, state};
}

TEST(KeyDecoder, DecodesTerminalInputIntoPcKeyStrokes) {
    struct Case {
        const char* name;
        std::vector<Input> inputs;
        std::vector<KeyStroke> expected;
    } cases[] = {
        {"letters", {text(U"aA ")}, {{'a', 30, 0}, {'A', 30, 0}, {' ', scan::kSpace, 0}}},
        {"Enter as CR or LF",
         {text(U"\r\n"), key(TermKey::Enter)},
         {{13, scan::kEnter, 0}, {13, scan::kEnter, 0}, {13, scan::kEnter, 0}}},
        {"Backspace as DEL, BS or named",
         {text(U"\x7f\b"), key(TermKey::Backspace)},
         {{8, scan::kBackspace, 0}, {8, scan::kBackspace, 0}, {8, scan::kBackspace, 0}}},
        {"Tab and Shift+Tab",
         {text(U"\t"), key(TermKey::BackTab), text(U"\x1b[Z")},
         {{9, scan::kTab, 0},
          extended(scan::kTab, shift::kLeftShift),
          extended(scan::kTab, shift::kLeftShift)}},
        {"Ctrl+letter", {text(U"\x03\x13")}, {{3, 46, kCtrl}, {19, 31, kCtrl}}},
        {"Ctrl+Space gives nothing", {text(std::u32string(1, U'\0')), text(U"a")}, {{'a', 30, 0}}},
        {"Esc waits for what follows", {text(U"\x1b")}, {}},
        {"Esc alone", {text(U"\x1b"), flush()}, {{27, scan::kEsc, 0}}},
        {"Alt+x", {text(U"\x1bx")}, {extended(scan::kAltX, kAlt)}},
        {"Alt+m", {text(U"\x1bm")}, {extended(scan::kAltM, kAlt)}},
        {"Alt+Shift+X is not Alt+X", {text(U"\x1bX")}, {extended(scan::kAltX, kAlt | kBothShifts)}},
        {"Esc then Alt+x",
         {text(U"\x1b\x1bx")},
         {{27, scan::kEsc, 0}, extended(scan::kAltX, kAlt)}},
        {"Alt+named key", {text(U"\x1b"), key(TermKey::Up)}, {extended(152, kAlt)}},
        {"cursor keys",
         {key(TermKey::Up), key(TermKey::Down), key(TermKey::Left), key(TermKey::Right)},
         {extended(scan::kUp), extended(scan::kDown), extended(scan::kLeft),
          extended(scan::kRight)}},
        {"paging keys",
         {key(TermKey::PageUp), key(TermKey::PageDown), key(TermKey::Home), key(TermKey::End)},
         {extended(scan::kPgUp), extended(scan::kPgDn), extended(scan::kHome),
          extended(scan::kEnd)}},
        {"Insert and Delete",
         {key(TermKey::Insert), key(TermKey::Delete)},
         {extended(scan::kInsert), extended(scan::kDelete)}},
        {"Ctrl+Home named",
         {key(TermKey::Home, termmod::kCtrl)},
         {extended(scan::kCtrlHome, kCtrl)}},
        {"Ctrl+Home as xterm and rxvt send it",
         {text(U"\x1b[1;5H\x1b[7^")},
         {extended(scan::kCtrlHome, kCtrl), extended(scan::kCtrlHome, kCtrl)}},
        {"unrecognised cursor sequences",
         {text(U"\x1b[A\x1bOB\x1b[5~\x1b[4~\x1b[1;2A")},
         {extended(scan::kUp), extended(scan::kDown), extended(scan::kPgUp), extended(scan::kEnd),
          extended(scan::kUp, shift::kLeftShift)}},
        {"unrecognised function key sequences",
         {text(U"\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[24~")},
         {extended(scan::kF1), extended(scan::kF4), extended(scan::kF5), extended(scan::kF10),
          extended(134)}},
        {"sequences that are no keys are dropped",
         {text(U"\x1b[200~\x1b[I\x1b[?1;2c"), text(U"a")},
         {{'a', 30, 0}}},
        {"Alt+[ and Alt+Shift+O",
         {text(U"\x1b["), flush(), text(U"\x1bO"), flush()},
         {extended(26, kAlt), extended(24, kAlt | kBothShifts)}},
        {"the mouse wheel as Up and Down, in both report forms, modifiers or not",
         {text(U"\x1b[<64;10;5M\x1b[<65;1;1M\x1b[<81;200;40M\x1b[M`!!\x1b[Ma~~")},
         {extended(scan::kUp), extended(scan::kDown), extended(scan::kDown), extended(scan::kUp),
          extended(scan::kDown)}},
        {"clicks, releases, moves and sideways wheels are no keys",
         {text(U"\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<35;3;3M\x1b[<66;1;1M\x1b[<2;1;1M\x1b[M #!"),
          text(U"\x1b[M"), flush(), text(U"a")},
         {{'a', 30, 0}}},
        {"keypad Enter in application mode is still Enter",
         {text(U"\x1bOM")},
         {{13, scan::kEnter, 0}}},
        {"typed code-page characters",
         {text(U"\u00e9\u00c7\u2591")},
         {{130, 0, 0}, {128, 0, 0}, {176, 0, 0}}},
        {"typed characters the PC lacks, or control pictures",
         {text(U"\u20ac\u263a\u4e00")},
         {kForeignKey, kForeignKey, kForeignKey}},
    };
    // The case name is streamed on failure, so a mismatch in the table points to its row.
    for (const auto& c : cases) {
        EXPECT_EQ(describe(decode(c.inputs)), describe(c.expected)) << c.name;
    }
}

// Function keys 1 to 10 must map to consecutive scan codes starting at kF1, and functionKey must
// reject 0 and 13.
TEST(KeyDecoder, FunctionKeysOneToTen) {
    for (int n = 1; n <= 10; ++n) {
        const auto fn = functionKey(n);
        ASSERT_TRUE(fn.has_value());
        const auto strokes = decode({key(*fn)});
        ASSERT_EQ(strokes.size(), 1u);
        // For n = 3 the expected stroke is extended(kF1 + 2) with no shift state.
        EXPECT_EQ(strokes[0], extended(static_cast<std::uint8_t>(scan::kF1 + n - 1))) << "F" << n;
    }
    EXPECT_FALSE(functionKey(0).has_value());
    EXPECT_FALSE(functionKey(13).has_value());
}

// The same kind of character decodes differently by the flag: with eightBitMeta set, U+00F8 must
// give Alt+x; without it, U+00E9 is the code-page character 130.
TEST(KeyDecoder, EighthBitMetaOnlyWhenAsked) {
    EXPECT_EQ(describe(decode({text(U"\u00f8")}, true)), describe({extended(scan::kAltX, kAlt)}));
    EXPECT_EQ(describe(decode({text(U"\u00e9")}, false)), describe({{130, 0, 0}}));
}

// Checks pending() through a sequence fed by hand: Esc, '[' and '1' each return nothing and leave
// input pending.
TEST(KeyDecoder, PendingUntilTheSequenceIsComplete) {
    KeyDecoder decoder;
    EXPECT_FALSE(decoder.pending());
    EXPECT_FALSE(decoder.feedChar(27).has_value());
    EXPECT_TRUE(decoder.pending());
    EXPECT_FALSE(decoder.feedChar('[').has_value());
    EXPECT_FALSE(decoder.feedChar('1').has_value());
    EXPECT_TRUE(decoder.pending());
    // The '~' completes Esc [ 1 ~, which the decoder reports as Home; afterwards nothing is
    // pending, so flush() returns nothing.
    EXPECT_EQ(decoder.feedChar('~'), extended(scan::kHome));
    EXPECT_FALSE(decoder.pending());
    EXPECT_FALSE(decoder.flush().has_value());
}

}  // namespace
}  // namespace rtaf

namespace rtaf {
namespace {

// A few entries as terminal descriptions give them: xterm's arrows in
// application mode, the console's F1, and a modified key by extended name.
const std::map<std::string, std::string> kDescription = {
    {"kcuu1", "\x1bOA"}, {"knp", "\x1b[6~"},   {"kf1", "\x1b[[A"}, {"kf13", "\x1b[1;2P"},
    {"kDN5", "\x1b[1;5B"}, {"kri", "\x1b[1;2A"}, {"kUP", "\x1b[1;2A"}, {"kbs", "\x7f"},
};

// Names absent from kDescription yield nullptr; the returned pointers point into the static map's
// strings, so they outlive the call.
std::vector<KeyString> describedKeys() {
    return keyStringsOf([](const char* name) -> const char* {
        const auto it = kDescription.find(name);
        return it == kDescription.end() ? nullptr : it->second.c_str();
    });
}

// Calls next() until it returns nothing. Since keys are decoded only when asked for, draining
// after each read collects every stroke that read made ready.
std::vector<KeyStroke> drain(KeyInput& input) {
    std::vector<KeyStroke> strokes;
    while (auto stroke = input.next()) strokes.push_back(*stroke);
    return strokes;
}

// The modifiers come from the parameter in each key string: ";2" must give Shift and ";5" Ctrl,
// both for F1 and for the cursor keys.
TEST(KeyInput, KeyStringsOfADescriptionNameTheirKeys) {
    const std::vector<KeyString> keys = describedKeys();
    const auto find = [&](const std::string& bytes) -> const KeyString* {
        for (const KeyString& key : keys) {
            if (key.bytes == bytes) return &key;
        }
        return nullptr;
    };
    ASSERT_NE(find("\x1b[1;2P"), nullptr);
    EXPECT_EQ(find("\x1b[1;2P")->key, TermKey::F1);
    EXPECT_EQ(find("\x1b[1;2P")->modifiers, termmod::kShift);
    ASSERT_NE(find("\x1b[1;5B"), nullptr);
    EXPECT_EQ(find("\x1b[1;5B")->modifiers, termmod::kCtrl);
    EXPECT_EQ(find("\x1b[1;2A")->key, TermKey::Up);
    EXPECT_EQ(find("\x1b[1;2A")->modifiers, termmod::kShift);
    // Each of the eight entries yields one KeyString, even kri and kUP, which share the same
    // bytes.
    EXPECT_EQ(keys.size(), kDescription.size());
}

// Each read is a chunk of bytes as one read from the terminal would return it; an empty one marks
// the point where the test calls expire().
TEST(KeyInput, BytesAsReadBecomeKeyStrokes) {
    struct Case {
        const char* name;
        std::vector<std::string> reads;  // "" stands for: nothing more came in time
        std::vector<KeyStroke> expected;
    } cases[] = {
        {"one read of several keys", {" a\x1bOA\x1b[6~"},
         {{' ', scan::kSpace, 0}, {'a', 30, 0}, extended(scan::kUp), extended(scan::kPgDn)}},
        {"a key string the generic parser would split", {"\x1b[[Ab"}, {extended(scan::kF1), {'b', 48, 0}}},
        {"a key string split over reads", {"\x1b", "[", "[A"}, {extended(scan::kF1)}},
        {"modified keys from the description", {"\x1b[1;2P\x1b[1;5B"},
         {extended(84, shift::kLeftShift), extended(145, kCtrl)}},
        {"keys the description lacks still decode", {"\x1b[A\x1b[15~"}, {extended(scan::kUp), extended(scan::kF5)}},
        {"Esc alone, once nothing follows", {"\x1b", ""}, {{27, scan::kEsc, 0}}},
        {"two Escs alone", {"\x1b\x1b", ""}, {{27, scan::kEsc, 0}, {27, scan::kEsc, 0}}},
        {"Esc then a key string is Alt with the key", {"\x1b\x1bOA"}, {extended(152, kAlt)}},
        {"Alt+[ once nothing follows", {"\x1b[", ""}, {extended(26, kAlt)}},
        {"UTF-8 characters, also split over reads", {"\xc3\xa9\xe2", "\x96\x91"}, {{130, 0, 0}, {176, 0, 0}}},
        {"bytes that are no UTF-8 are keys the PC lacks", {"\xff\xc3" "a"},
         {kForeignKey, kForeignKey, {'a', 30, 0}}},
        {"a character cut short for good", {"a\xe2\x96", ""}, {{'a', 30, 0}, kForeignKey}},
        {"the wheel inside one read with keys", {"\x1b[<65;3;4Mx"}, {extended(scan::kDown), {'x', 45, 0}}},
    };
    for (const auto& c : cases) {
        // Every case gets a fresh KeyInput with the same description and flags, so no bytes carry
        // over between cases.
        KeyInput input(describedKeys(), true, false);
        std::vector<KeyStroke> strokes;
        for (const std::string& read : c.reads) {
            // An empty read is only used where the bytes so far leave a sequence open, which the
            // test checks before expire() resolves it.
            if (read.empty()) {
                EXPECT_TRUE(input.pending()) << c.name;
                input.expire();
            } else {
                input.feed(read);
            }
            // Draining after every read lets cases whose key string or UTF-8 character is split
            // across reads show that the decoder waits for the rest.
            for (const KeyStroke& stroke : drain(input)) strokes.push_back(stroke);
        }
        EXPECT_EQ(describe(strokes), describe(c.expected)) << c.name;
        // After the last read nothing may remain held, so every case ends with its input fully
        // resolved.
        EXPECT_FALSE(input.pending()) << c.name;
    }
}

// The fourth argument maps each byte to a character, here byte 0xE9 to U+00E9, which then decodes
// to 130 as in the KeyDecoder cases; the ascii input, built with its third argument true, must
// turn byte 0xF8 into Alt+x.
TEST(KeyInput, OneByteCharacterSets) {
    // Latin-1 by the character set's table; ASCII keeps the byte for Alt.
    KeyInput latin({}, false, false, [](unsigned char b) { return static_cast<char32_t>(b); });
    latin.feed("\xe9");
    EXPECT_EQ(describe(drain(latin)), describe({{130, 0, 0}}));
    KeyInput ascii({}, false, true);
    ascii.feed("\xf8");
    EXPECT_EQ(describe(drain(ascii)), describe({extended(scan::kAltX, kAlt)}));
}

// Both keys arrive in one read, yet after the first next() the 'q' is still pending and only the
// second next() returns it.
TEST(KeyInput, EachKeyIsDecodedOnlyWhenAskedFor) {
    // Keys after one that ends the run (Ctrl+C) stay unread until asked for.
    KeyInput input;
    input.feed("\x03q");
    EXPECT_EQ(input.next(), (KeyStroke{3, 46, kCtrl}));
    EXPECT_TRUE(input.pending());
    EXPECT_EQ(input.next(), (KeyStroke{'q', 16, 0}));
    EXPECT_FALSE(input.pending());
}

}  // namespace
}  // namespace rtaf
