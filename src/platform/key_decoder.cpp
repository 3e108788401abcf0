#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_codes.h"

namespace rtaf {

namespace {

constexpr char32_t kEscChar = 27;
// Longest parameter text of a key sequence we wait for; longer ones are not
// keys (or not ones we know) and are dropped.
constexpr std::size_t kMaxParams = 16;

constexpr KeyStroke kEscStroke{chr::kEsc, scan::kEsc, 0};

// What a byte that is no character becomes: a character the PC lacks.
constexpr char32_t kNoChar = 0xFFFD;

// Scan codes of a named key: plain (or with Shift), with Ctrl, with Alt. The
// enhanced keyboard gives the cursor keys and F1-F12 codes of their own for
// Ctrl and Alt, and F1-F10 one for Shift; 0 means "same as plain".
struct ScanSet {
    std::uint8_t plain;
    std::uint8_t shifted;
    std::uint8_t ctrl;
    std::uint8_t alt;
};

constexpr ScanSet scanSetOf(TermKey key) {
    switch (key) {
        case TermKey::Up:
            return {scan::kUp, 0, 141, 152};
        case TermKey::Down:
            return {scan::kDown, 0, 145, 160};
        case TermKey::Left:
            return {scan::kLeft, 0, 115, 155};
        case TermKey::Right:
            return {scan::kRight, 0, 116, 157};
        case TermKey::Home:
            return {scan::kHome, 0, scan::kCtrlHome, 151};
        case TermKey::End:
            return {scan::kEnd, 0, 117, 159};
        case TermKey::PageUp:
            return {scan::kPgUp, 0, 132, 153};
        case TermKey::PageDown:
            return {scan::kPgDn, 0, 118, 161};
        case TermKey::Insert:
            return {scan::kInsert, 0, 146, 162};
        case TermKey::Delete:
            return {scan::kDelete, 0, 147, 163};
        case TermKey::F11:
            return {133, 135, 137, 139};
        case TermKey::F12:
            return {134, 136, 138, 140};
        default:
            break;
    }
    if (key >= TermKey::F1 && key <= TermKey::F10) {
        const auto n =
            static_cast<std::uint8_t>(static_cast<int>(key) - static_cast<int>(TermKey::F1));
        return {static_cast<std::uint8_t>(scan::kF1 + n), static_cast<std::uint8_t>(84 + n),
                static_cast<std::uint8_t>(94 + n), static_cast<std::uint8_t>(104 + n)};
    }
    return {0, 0, 0, 0};
}

std::uint8_t shiftStateOf(std::uint8_t modifiers) {
    std::uint8_t state = 0;
    if (modifiers & termmod::kShift) state |= shift::kLeftShift;
    if (modifiers & termmod::kAlt) state |= shift::kAlt;
    if (modifiers & termmod::kCtrl) state |= shift::kCtrl;
    return state;
}

KeyStroke strokeOfKey(TermKey key, std::uint8_t modifiers) {
    const std::uint8_t state = shiftStateOf(modifiers);
    switch (key) {
        case TermKey::Backspace:
            return {chr::kBackspace, scan::kBackspace, state};
        case TermKey::Enter:
            return {chr::kEnter, scan::kEnter, state};
        case TermKey::BackTab:
            return {0, scan::kTab, static_cast<std::uint8_t>(state | shift::kLeftShift)};
        default:
            break;
    }
    const ScanSet set = scanSetOf(key);
    std::uint8_t code = set.plain;
    // The keyboard gives Alt precedence over Ctrl, and Ctrl over Shift.
    if ((modifiers & termmod::kAlt) && set.alt) {
        code = set.alt;
    } else if ((modifiers & termmod::kCtrl) && set.ctrl) {
        code = set.ctrl;
    } else if ((modifiers & termmod::kShift) && set.shifted) {
        code = set.shifted;
    }
    return {0, code, state};
}

// The key of a sequence ending in '~' (and rxvt's '^' and '$'), by its number.
std::optional<TermKey> tildeKey(int number) {
    switch (number) {
        case 1:
        case 7:
            return TermKey::Home;
        case 2:
            return TermKey::Insert;
        case 3:
            return TermKey::Delete;
        case 4:
        case 8:
            return TermKey::End;
        case 5:
            return TermKey::PageUp;
        case 6:
            return TermKey::PageDown;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return functionKey(number - 10);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return functionKey(number - 11);
        case 23:
        case 24:
            return functionKey(number - 12);
        default:
            return std::nullopt;
    }
}

// The key of a sequence ending in a letter, as both CSI and SS3 forms use.
std::optional<TermKey> letterKey(char final) {
    switch (final) {
        case 'A':
            return TermKey::Up;
        case 'B':
            return TermKey::Down;
        case 'C':
            return TermKey::Right;
        case 'D':
            return TermKey::Left;
        case 'H':
            return TermKey::Home;
        case 'F':
            return TermKey::End;
        case 'P':
            return TermKey::F1;
        case 'Q':
            return TermKey::F2;
        case 'R':
            return TermKey::F3;
        case 'S':
            return TermKey::F4;
        case 'Z':
            return TermKey::BackTab;
        case 'M':
            return TermKey::Enter;  // keypad Enter in application mode
        default:
            return std::nullopt;
    }
}

// Numbers of a parameter text such as "1;5"; nothing when it holds anything
// but digits and semicolons (private sequences, mouse reports ...).
std::optional<std::vector<int>> numbersOf(const std::string& params) {
    std::vector<int> numbers;
    std::size_t start = 0;
    while (start <= params.size()) {
        std::size_t end = params.find(';', start);
        if (end == std::string::npos) end = params.size();
        int value = 0;
        if (end > start) {
            const auto [ptr, ec] =
                std::from_chars(params.data() + start, params.data() + end, value);
            if (ec != std::errc() || ptr != params.data() + end) return std::nullopt;
        }
        numbers.push_back(value);
        start = end + 1;
    }
    return numbers;
}

// The key a mouse report stands for: its button number carries Shift, Alt and
// Ctrl in bits 2-4; 64 and 65 are the wheel turned up and down. Clicks,
// releases and moves are no keys.
std::optional<KeyStroke> wheelStroke(int button) {
    switch (button & ~(4 | 8 | 16)) {
        case 64:
            return strokeOfKey(TermKey::Up, 0);
        case 65:
            return strokeOfKey(TermKey::Down, 0);
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<TermKey> functionKey(int number) {
    if (number < 1 || number > 12) return std::nullopt;
    return static_cast<TermKey>(static_cast<int>(TermKey::F1) + number - 1);
}

std::vector<KeyString> keyStringsOf(const std::function<const char*(const char* name)>& capability) {
    struct Named {
        const char* name;
        TermKey key;
        std::uint8_t modifiers;
    };
    constexpr std::uint8_t kShift = termmod::kShift;
    static constexpr std::array<Named, 31> kPlain = {{
        {"kcuu1", TermKey::Up, 0},        {"kcud1", TermKey::Down, 0},      {"kcub1", TermKey::Left, 0},
        {"kcuf1", TermKey::Right, 0},     {"khome", TermKey::Home, 0},      {"kend", TermKey::End, 0},
        {"kpp", TermKey::PageUp, 0},      {"knp", TermKey::PageDown, 0},    {"kich1", TermKey::Insert, 0},
        {"kdch1", TermKey::Delete, 0},    {"kbs", TermKey::Backspace, 0},   {"kent", TermKey::Enter, 0},
        {"kcbt", TermKey::BackTab, 0},    {"ka1", TermKey::Home, 0},        {"kfnd", TermKey::Home, 0},
        {"kc1", TermKey::End, 0},         {"kslt", TermKey::End, 0},        {"ka3", TermKey::PageUp, 0},
        {"kc3", TermKey::PageDown, 0},    {"kri", TermKey::Up, kShift},     {"kind", TermKey::Down, kShift},
        {"kLFT", TermKey::Left, kShift},  {"kRIT", TermKey::Right, kShift}, {"kHOM", TermKey::Home, kShift},
        {"kEND", TermKey::End, kShift},   {"kPRV", TermKey::PageUp, kShift}, {"kNXT", TermKey::PageDown, kShift},
        {"kIC", TermKey::Insert, kShift}, {"kDC", TermKey::Delete, kShift}, {"kUP", TermKey::Up, kShift},
        {"kDN", TermKey::Down, kShift},
    }};
    // Keys with modifiers as the description's extended names give them: the
    // suffix is the modifier parameter (2 Shift, 3 Alt, 5 Ctrl ...).
    static constexpr std::array<std::pair<const char*, TermKey>, 10> kModified = {{
        {"kUP", TermKey::Up},
        {"kDN", TermKey::Down},
        {"kLFT", TermKey::Left},
        {"kRIT", TermKey::Right},
        {"kHOM", TermKey::Home},
        {"kEND", TermKey::End},
        {"kPRV", TermKey::PageUp},
        {"kNXT", TermKey::PageDown},
        {"kIC", TermKey::Insert},
        {"kDC", TermKey::Delete},
    }};
    std::vector<KeyString> keys;
    keys.reserve(kPlain.size() + 63 + kModified.size() * 7);
    const auto add = [&](const char* name, TermKey key, std::uint8_t modifiers) {
        const char* bytes = capability(name);
        if (bytes != nullptr && *bytes != '\0') keys.push_back(KeyString{bytes, key, modifiers});
    };
    for (const Named& named : kPlain) add(named.name, named.key, named.modifiers);
    // Descriptions number F1-F12 with Shift as F13-F24, with Ctrl as F25-F36,
    // Ctrl+Shift F37-F48, Alt F49-F60, Alt+Shift F61-F63.
    static constexpr std::array<std::uint8_t, 6> kGroups = {
        0, termmod::kShift, termmod::kCtrl, termmod::kCtrl | termmod::kShift, termmod::kAlt,
        termmod::kAlt | termmod::kShift};
    for (int n = 1; n <= 63; ++n) {
        const std::string name = "kf" + std::to_string(n);
        add(name.c_str(), *functionKey((n - 1) % 12 + 1), kGroups[static_cast<std::size_t>((n - 1) / 12)]);
    }
    for (const auto& [name, key] : kModified) {
        for (int param = 2; param <= 8; ++param) {
            const std::string full = name + std::to_string(param);
            add(full.c_str(), key, static_cast<std::uint8_t>(param - 1));
        }
    }
    return keys;
}

KeyInput::KeyInput(std::vector<KeyString> keys, bool utf8, bool eightBitMeta,
                   const std::function<char32_t(unsigned char)>& byteChar)
    : keys_(std::move(keys)), utf8_(utf8), decoder_(eightBitMeta) {
    // Stable: of the same bytes, the earlier entry stays first.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const KeyString& a, const KeyString& b) { return a.bytes < b.bytes; });
    for (const KeyString& key : keys_) {
        startsKey_[static_cast<unsigned char>(key.bytes[0])] = true;
        longestKey_ = std::max(longestKey_, key.bytes.size());
    }
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        byteChars_[byte] = byteChar ? byteChar(byte) : static_cast<char32_t>(byte);
    }
}

void KeyInput::feed(std::string_view bytes) {
    if (at_ == bytes_.size()) {
        bytes_.clear();
        at_ = 0;
    }
    bytes_.append(bytes);
    expired_ = false;
}

std::optional<KeyStroke> KeyInput::next() {
    for (;;) {
        if (at_ == bytes_.size()) {
            bytes_.clear();
            at_ = 0;
            if (!expired_) return std::nullopt;
            expired_ = false;
            return decoder_.flush();
        }
        const std::string_view rest(bytes_.data() + at_, bytes_.size() - at_);
        if (startsKey_[static_cast<unsigned char>(rest[0])] && decoder_.betweenSequences()) {
            bool partial = false;
            if (const KeyString* key = keyAt(rest, partial)) {
                at_ += key->bytes.size();
                if (auto stroke = decoder_.feedKey(key->key, key->modifiers)) return stroke;
                continue;
            }
            if (partial && !expired_) return std::nullopt;
        }
        char32_t ch = 0;
        std::size_t length = 1;
        if (!charAt(rest, ch, length)) {
            if (!expired_) return std::nullopt;
            ch = kNoChar;  // cut short for good
            length = rest.size();
        }
        at_ += length;
        if (auto stroke = decoder_.feedChar(ch)) return stroke;
    }
}

// The longest key string `rest` starts with; `partial` tells whether `rest`
// could still become one with more bytes. The strings are sorted, so each
// length is one binary search.
const KeyString* KeyInput::keyAt(std::string_view rest, bool& partial) const {
    const auto before = [](const KeyString& key, std::string_view bytes) { return key.bytes < bytes; };
    const auto from = std::lower_bound(keys_.begin(), keys_.end(), rest, before);
    partial = false;
    for (auto it = from; it != keys_.end() && std::string_view(it->bytes).substr(0, rest.size()) == rest; ++it) {
        if (it->bytes.size() > rest.size()) {
            partial = true;
            break;
        }
    }
    for (std::size_t length = std::min(rest.size(), longestKey_); length > 0; --length) {
        const std::string_view start = rest.substr(0, length);
        const auto it = std::lower_bound(keys_.begin(), from, start, before);
        if (it != keys_.end() && it->bytes == start) return &*it;
    }
    return nullptr;
}

bool KeyInput::charAt(std::string_view rest, char32_t& ch, std::size_t& length) const {
    const auto lead = static_cast<unsigned char>(rest[0]);
    length = 1;
    if (!utf8_) {
        ch = byteChars_[lead];
        return true;
    }
    if (lead < 0x80) {
        ch = lead;
        return true;
    }
    std::size_t need = 0;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        value = lead & 0x07;
    } else {
        ch = kNoChar;  // not the start of a character
        return true;
    }
    for (std::size_t i = 1; i < need; ++i) {
        if (i == rest.size()) return false;
        const auto next = static_cast<unsigned char>(rest[i]);
        if ((next & 0xC0) != 0x80) {
            ch = kNoChar;  // the bytes so far are dropped; the next starts afresh
            length = i;
            return true;
        }
        value = value << 6 | (next & 0x3F);
    }
    length = need;
    // Overlong forms and surrogates are no characters.
    const bool valid = (need == 3 && value >= 0x800 && (value < 0xD800 || value > 0xDFFF)) ||
                       (need == 4 && value >= 0x10000 && value <= 0x10FFFF) || need == 2;
    ch = valid ? value : kNoChar;
    return true;
}

std::optional<KeyStroke> KeyDecoder::feedChar(char32_t ch) {
    switch (state_) {
        case State::Idle:
            if (ch == kEscChar) {
                state_ = State::AfterEsc;
                return std::nullopt;
            }
            if (eightBitMeta_ && ch >= 0x80 && ch <= 0xFF) return altChar(ch & 0x7F);
            return plainChar(ch);

        case State::AfterEsc:
            if (ch == kEscChar) return kEscStroke;  // the second Esc waits in turn
            if (ch == '[' || ch == 'O') {
                state_ = ch == '[' ? State::Csi : State::Ss3;
                params_.clear();
                return std::nullopt;
            }
            state_ = State::Idle;
            return altChar(ch);

        case State::Csi:
        case State::Ss3:
            if (ch >= 0x20 && ch <= 0x3F) {
                params_.push_back(static_cast<char>(ch));
                if (params_.size() > kMaxParams) state_ = State::Idle;
                return std::nullopt;
            }
            if (ch >= 0x40 && ch <= 0x7E) return sequenceEnd(static_cast<char>(ch));
            // Not a sequence after all: drop what was held and start afresh.
            state_ = State::Idle;
            return feedChar(ch);

        case State::MouseBytes:
            // Button, column and row, each a byte plus 32, whatever they are.
            if (mouseBytes_++ == 0) mouseButton_ = static_cast<int>(ch) - 32;
            if (mouseBytes_ < 3) return std::nullopt;
            state_ = State::Idle;
            return wheelStroke(mouseButton_);
    }
    return std::nullopt;
}

std::optional<KeyStroke> KeyDecoder::feedKey(TermKey key, std::uint8_t modifiers) {
    if (state_ == State::AfterEsc) modifiers |= termmod::kAlt;
    state_ = State::Idle;
    return strokeOfKey(key, modifiers);
}

std::optional<KeyStroke> KeyDecoder::flush() {
    const State was = state_;
    state_ = State::Idle;
    switch (was) {
        case State::Idle:
            return std::nullopt;
        case State::AfterEsc:
            return kEscStroke;
        case State::Csi:
            return params_.empty() ? altChar('[') : std::nullopt;
        case State::Ss3:
            return params_.empty() ? altChar('O') : std::nullopt;
        case State::MouseBytes:
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<KeyStroke> KeyDecoder::plainChar(char32_t ch) const {
    switch (ch) {
        case '\r':
        case '\n':
            return KeyStroke{chr::kEnter, scan::kEnter, 0};
        case '\b':
        case 127:
            return KeyStroke{chr::kBackspace, scan::kBackspace, 0};
        case '\t':
            return KeyStroke{chr::kTab, scan::kTab, 0};
        case 0:
            return std::nullopt;  // Ctrl+Space: no character on the PC either
        default:
            break;
    }
    if (ch < 32) {
        // Ctrl+letter and the few Ctrl+punctuation keys that give a control code.
        const auto key = static_cast<std::uint8_t>(ch < 27 ? ch + 'a' - 1 : ch + '@');
        return KeyStroke{static_cast<std::uint8_t>(ch), scanCodeOfChar(key), shift::kCtrl};
    }
    if (ch < 127) {
        const auto c = static_cast<std::uint8_t>(ch);
        return KeyStroke{c, scanCodeOfChar(c), 0};
    }
    // A typed character outside ASCII is the PC's when the PC has it; any
    // other (the control pictures are not typed characters either) is a key
    // the PC keyboard lacks, which the reader refuses like any unusable key.
    const auto byte = unicodeToCp437(ch);
    if (byte && *byte >= 128) return KeyStroke{*byte, 0, 0};
    return kForeignKey;
}

std::optional<KeyStroke> KeyDecoder::altChar(char32_t ch) const {
    if (ch > 32 && ch < 127) {
        const auto c = static_cast<std::uint8_t>(ch);
        const std::uint8_t code = scanCodeOfChar(c);
        if (code == 0) return std::nullopt;
        std::uint8_t state = shift::kAlt;
        // Alt+Shift+letter must not pass for the Alt+letter hot key.
        if (c >= 'A' && c <= 'Z') state |= shift::kLeftShift | shift::kRightShift;
        return KeyStroke{0, code, state};
    }
    if (ch == ' ') return KeyStroke{0, scan::kSpace, shift::kAlt};
    auto stroke = plainChar(ch);
    if (stroke && ch < 32) {
        stroke->shiftState |= shift::kAlt;
        return stroke;
    }
    return std::nullopt;
}

std::optional<KeyStroke> KeyDecoder::sequenceEnd(char final) {
    const bool ss3 = state_ == State::Ss3;
    state_ = State::Idle;
    if (!ss3 && final == 'M' && params_.empty()) {
        // No key ends in CSI M: the older mouse report, three bytes follow.
        state_ = State::MouseBytes;
        mouseBytes_ = 0;
        return std::nullopt;
    }
    if (!ss3 && !params_.empty() && params_[0] == '<') {
        const auto report = numbersOf(params_.substr(1));
        if (!report || report->size() != 3 || final != 'M') return std::nullopt;
        return wheelStroke((*report)[0]);
    }
    if (params_.empty()) {
        // The plain form, as cursor keys come: no number, no modifier.
        const std::optional<TermKey> key = letterKey(final);
        return key ? std::optional<KeyStroke>(strokeOfKey(*key, 0)) : std::nullopt;
    }
    const auto numbers = numbersOf(params_);
    if (!numbers) return std::nullopt;
    const auto number = [&](std::size_t i, int fallback) {
        return i < numbers->size() && (*numbers)[i] > 0 ? (*numbers)[i] : fallback;
    };
    std::optional<TermKey> key;
    int modifierParam = 1;
    if (!ss3 && (final == '~' || final == '^' || final == '$')) {
        key = tildeKey(number(0, 0));
        modifierParam = number(1, 1);
    } else {
        key = letterKey(final);
        // CSI 1;5H and the older SS3 5H carry the modifier in different places.
        modifierParam = ss3 ? number(0, 1) : number(1, 1);
    }
    if (!key) return std::nullopt;
    auto modifiers =
        static_cast<std::uint8_t>(modifierParam > 1 && modifierParam <= 16 ? modifierParam - 1 : 0);
    if (final == '^') modifiers |= termmod::kCtrl;
    if (final == '$') modifiers |= termmod::kShift;
    return strokeOfKey(*key, modifiers);
}

}  // namespace rtaf
