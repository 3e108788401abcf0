#include "platform/key_decoder.h"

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
