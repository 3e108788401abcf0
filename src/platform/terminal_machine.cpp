#include "platform/terminal_machine.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <unordered_map>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/terminal_main_screen.h"
#include "platform/terminal_printer.h"
#include "platform/terminal_style.h"

// Last: curses defines macros; with these two we get the wide-character
// functions and no function-like macros that could hit our own names.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>

extern char** environ;

namespace rtaf {

namespace {

// Signals that end the program. Their handler only notes the signal: the
// next key wait turns it into TerminalSignal, so all cleanup happens by
// unwinding, never inside a handler.
constexpr std::array<int, 4> kEndSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The only state a signal handler can reach must be a plain static.
volatile std::sig_atomic_t gPendingSignal = 0;

extern "C" void noteEndSignal(int sig) {
    gPendingSignal = sig;
}

// How long curses waits after an Esc for the rest of a key sequence, and how
// much longer we wait for an Alt+key's second byte before calling it a lone
// Esc. Together well under the 50 ms in which Esc must act.
constexpr int kEscDelayMs = 25;
constexpr double kEscGraceSeconds = 0.005;

// Tones closer together than this belong to one alert and ring the bell once.
constexpr double kAlertGapSeconds = 0.4;

// Reads that find input announced but nothing to read: the terminal is gone.
constexpr int kDeadReadLimit = 64;

constexpr int kRows = TextScreen::kRows;
constexpr int kCols = TextScreen::kCols;

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

bool isBlankGlyph(std::uint8_t ch) {
    return ch == 0 || ch == ' ' || ch == 255;
}

struct NamedKey {
    TermKey key;
    std::uint8_t modifiers;
};

std::optional<NamedKey> namedKeyOf(int code) {
    switch (code) {
        case KEY_UP:
            return NamedKey{TermKey::Up, 0};
        case KEY_DOWN:
            return NamedKey{TermKey::Down, 0};
        case KEY_LEFT:
            return NamedKey{TermKey::Left, 0};
        case KEY_RIGHT:
            return NamedKey{TermKey::Right, 0};
        case KEY_HOME:
        case KEY_A1:
        case KEY_FIND:
            return NamedKey{TermKey::Home, 0};
        case KEY_END:
        case KEY_C1:
        case KEY_SELECT:
            return NamedKey{TermKey::End, 0};
        case KEY_PPAGE:
        case KEY_A3:
            return NamedKey{TermKey::PageUp, 0};
        case KEY_NPAGE:
        case KEY_C3:
            return NamedKey{TermKey::PageDown, 0};
        case KEY_IC:
            return NamedKey{TermKey::Insert, 0};
        case KEY_DC:
            return NamedKey{TermKey::Delete, 0};
        case KEY_BACKSPACE:
            return NamedKey{TermKey::Backspace, 0};
        case KEY_ENTER:
            return NamedKey{TermKey::Enter, 0};
        case KEY_BTAB:
            return NamedKey{TermKey::BackTab, 0};
        case KEY_SR:
            return NamedKey{TermKey::Up, termmod::kShift};
        case KEY_SF:
            return NamedKey{TermKey::Down, termmod::kShift};
        case KEY_SLEFT:
            return NamedKey{TermKey::Left, termmod::kShift};
        case KEY_SRIGHT:
            return NamedKey{TermKey::Right, termmod::kShift};
        case KEY_SHOME:
            return NamedKey{TermKey::Home, termmod::kShift};
        case KEY_SEND:
            return NamedKey{TermKey::End, termmod::kShift};
        case KEY_SPREVIOUS:
            return NamedKey{TermKey::PageUp, termmod::kShift};
        case KEY_SNEXT:
            return NamedKey{TermKey::PageDown, termmod::kShift};
        case KEY_SIC:
            return NamedKey{TermKey::Insert, termmod::kShift};
        case KEY_SDC:
            return NamedKey{TermKey::Delete, termmod::kShift};
        default:
            break;
    }
    if (code >= KEY_F(1) && code <= KEY_F(63)) {
        // Terminals number F1-F12 with Shift as F13-F24, with Ctrl as F25-F36,
        // Ctrl+Shift F37-F48, Alt F49-F60, Alt+Shift F61-F63.
        static constexpr std::array<std::uint8_t, 6> kGroups = {0,
                                                                termmod::kShift,
                                                                termmod::kCtrl,
                                                                termmod::kCtrl | termmod::kShift,
                                                                termmod::kAlt,
                                                                termmod::kAlt | termmod::kShift};
        const int n = code - KEY_F(1);
        if (auto key = functionKey(n % 12 + 1))
            return NamedKey{*key, kGroups[static_cast<std::size_t>(n / 12)]};
    }
    return std::nullopt;
}

}  // namespace

struct TerminalMachine::Terminal {
    struct Glyph {
        wchar_t ch = L' ';
        attr_t attrs = A_NORMAL;
    };
    struct Rendition {
        bool known = false;
        attr_t attrs = A_NORMAL;
        short pair = 0;
        bool invisible = false;
    };
    using Row = std::array<Cell, kCols>;

    SCREEN* screen = nullptr;
    bool active = false;
    bool utf8 = false;
    int colours = 0;
    std::array<Glyph, 256> glyphs{};
    std::array<Rendition, 256> renditions{};
    std::array<short, 16 * 8> pairs{};  // curses pair of (foreground, background), 0 = none yet
    short nextPair = 1;
    KeyDecoder decoder;
    std::unordered_map<int, NamedKey> extraKeys;  // codes curses assigns to modified keys

    // What the terminal shows now.
    bool presented = false;
    bool noticeShown = false;
    std::uint64_t shownVersion = 0;
    int shownRows = 0;
    int shownCols = 0;
    std::array<Row, kRows> shownCells{};
    std::array<bool, kRows> shownValid{};
    int shownCursorRow = 0;
    int shownCursorCol = 0;
    bool shownCursorVisible = false;

    Clock::time_point start = Clock::now();
    double lastToneEnd = -1e9;

    std::array<struct sigaction, kEndSignals.size()> savedEndActions{};
    struct sigaction savedPipeAction {};
    bool signalsInstalled = false;

    void open();
    void close(const TextScreen& screen);

    void installSignals();
    void restoreSignals();
    void buildGlyphs();
    void findExtraKeys();

    const Rendition& renditionOf(std::uint8_t attr);
    short pairOf(int foreground, int background);
    void present(const TextScreen& screen, bool force);
    void drawCells(const TextScreen& screen, int rows, int cols);
    void drawNotice(int rows, int cols);
    static bool fitsIn(const TextScreen& screen, int rows, int cols);

    std::optional<KeyStroke> readKey(const TextScreen& screen, bool& gotInput);
    int waitForInput(double seconds, const sigset_t& waitMask);
};

// --- start and end -------------------------------------------------------

void TerminalMachine::Terminal::open() {
    // Only the character type follows the user's locale: curses needs it for
    // UTF-8, while number formatting and collation stay those of "C" for the
    // rest of the program.
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0 && MB_CUR_MAX > 1;
    const bool asciiInput = codeset != nullptr && std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
    decoder = KeyDecoder(asciiInput);

    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        throw TerminalUnavailable("standard input and output must be a terminal");
    }
    // Our handlers go in before curses starts, so curses leaves these signals
    // to us instead of installing its own (which would end the process).
    installSignals();
    screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        restoreSignals();
        const char* term = std::getenv("TERM");
        throw TerminalUnavailable(std::string("cannot use the terminal type \"") +
                                  (term ? term : "") + "\"");
    }
    set_term(screen);
    active = true;
    keepMainScreen();

    raw();  // Ctrl+C, Ctrl+S and Ctrl+Z are keys of the reader, not signals
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(kEscDelayMs);
    // A refresh must always complete: we present only before waiting and
    // skip presenting an unchanged screen, so a refresh cut short by typed
    // keys would leave the terminal behind.
    typeahead(-1);
    idlok(stdscr, TRUE);  // lets a scrolled region go out as a terminal scroll
    scrollok(stdscr, FALSE);
    // Reads never block inside curses; waiting is done by ppoll, which also
    // wakes for signals.
    wtimeout(stdscr, 0);

    if (has_colors() && start_color() == OK && COLORS >= 8) {
        colours = COLORS >= 16 ? 16 : 8;
        // Every cell gets explicit colours; this only tells curses that the
        // terminal's own colours are fine after the end, so it does not
        // blank the bottom row (part of the last screen) to restore them.
        use_default_colors();
    }
    buildGlyphs();
    findExtraKeys();
}

void TerminalMachine::Terminal::close(const TextScreen& textScreen) {
    if (!active) {
        restoreSignals();
        return;
    }
    // The last screen is what the program drew last, even if it never waited
    // for a key after drawing it (a help text, an error report).
    present(textScreen, false);
    const int lastRow = std::min(LINES, kRows) - 1;
    endwin();  // normal modes, visible cursor, default colours
    active = false;
    // The shell's prompt goes on a fresh line below the last screen (which
    // scrolls up one line on a terminal of just 25 rows).
    moveCursorAfterEnd(lastRow);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    delscreen(screen);
    screen = nullptr;
    restoreSignals();
}

void TerminalMachine::Terminal::installSignals() {
    gPendingSignal = 0;
    struct sigaction action {};
    action.sa_handler = noteEndSignal;
    sigemptyset(&action.sa_mask);
    // Restart interrupted reads and writes elsewhere in the program; the
    // key wait (ppoll) returns early regardless.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        sigaction(kEndSignals[i], &action, &savedEndActions[i]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &savedPipeAction);
    signalsInstalled = true;
}

void TerminalMachine::Terminal::restoreSignals() {
    if (!signalsInstalled) return;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        sigaction(kEndSignals[i], &savedEndActions[i], nullptr);
    sigaction(SIGPIPE, &savedPipeAction, nullptr);
    signalsInstalled = false;
}

void TerminalMachine::Terminal::buildGlyphs() {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        Glyph& glyph = glyphs[static_cast<std::size_t>(b)];
        glyph.ch = static_cast<wchar_t>(asciiFallback(byte));
        glyph.attrs = A_NORMAL;
        if (utf8) {
            const char32_t u = byte == 255 ? U' ' : cp437ToUnicode(byte);
            // A glyph the terminal would draw in other than one column would
            // shift the rest of its row; those few keep their ASCII stand-in.
            if (::wcwidth(static_cast<wchar_t>(u)) == 1) glyph.ch = static_cast<wchar_t>(u);
            continue;
        }
        const cchar_t* line = nullptr;
        switch (lineGlyphOf(byte)) {
            case LineGlyph::None:
                break;
            case LineGlyph::Vertical:
                line = WACS_VLINE;
                break;
            case LineGlyph::Horizontal:
                line = WACS_HLINE;
                break;
            case LineGlyph::TopLeft:
                line = WACS_ULCORNER;
                break;
            case LineGlyph::TopRight:
                line = WACS_URCORNER;
                break;
            case LineGlyph::BottomLeft:
                line = WACS_LLCORNER;
                break;
            case LineGlyph::BottomRight:
                line = WACS_LRCORNER;
                break;
            case LineGlyph::LeftTee:
                line = WACS_LTEE;
                break;
            case LineGlyph::RightTee:
                line = WACS_RTEE;
                break;
            case LineGlyph::TopTee:
                line = WACS_TTEE;
                break;
            case LineGlyph::BottomTee:
                line = WACS_BTEE;
                break;
            case LineGlyph::Cross:
                line = WACS_PLUS;
                break;
        }
        if (line == nullptr) continue;
        // The terminal's line graphics (or curses' own ASCII substitutes
        // when it has none).
        wchar_t text[CCHARW_MAX + 1] = {};
        attr_t attrs = A_NORMAL;
        short pair = 0;
        if (getcchar(line, text, &attrs, &pair, nullptr) != ERR && text[0] != 0) {
            glyph.ch = text[0];
            glyph.attrs = attrs & A_ATTRIBUTES & ~A_COLOR;
        }
    }
}

void TerminalMachine::Terminal::findExtraKeys() {
    // Terminals that report modifiers (Ctrl+Home as kHOM5 ...) get key codes
    // assigned by curses at start; the suffix is the modifier parameter.
    static constexpr std::array<std::pair<const char*, TermKey>, 10> kNames = {{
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
    for (const auto& [name, key] : kNames) {
        for (int param = 2; param <= 8; ++param) {
            const std::string capability = name + std::to_string(param);
            const char* sequence = tigetstr(capability.c_str());
            if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) continue;
            const int code = key_defined(sequence);
            if (code > 0) extraKeys[code] = NamedKey{key, static_cast<std::uint8_t>(param - 1)};
        }
    }
}

// --- presenting the text screen --------------------------------------------

short TerminalMachine::Terminal::pairOf(int foreground, int background) {
    short& pair = pairs[static_cast<std::size_t>(foreground * 8 + background)];
    if (pair == 0 && nextPair < COLOR_PAIRS &&
        init_pair(nextPair, static_cast<short>(foreground), static_cast<short>(background)) == OK) {
        pair = nextPair++;
    }
    // With all pairs taken (a terminal with very few), the default colours.
    return pair;
}

const TerminalMachine::Terminal::Rendition& TerminalMachine::Terminal::renditionOf(
    std::uint8_t attr) {
    Rendition& r = renditions[attr];
    if (r.known) return r;
    const TerminalStyle style = terminalStyleOf(attr, colours);
    r.attrs = A_NORMAL;
    if (style.bold) r.attrs |= A_BOLD;
    if (style.blink) r.attrs |= A_BLINK;
    if (style.reverse) r.attrs |= A_REVERSE;
    r.invisible = style.invisible;
    r.pair = colours > 0 ? pairOf(style.foreground, style.background) : 0;
    r.known = true;
    return r;
}

bool TerminalMachine::Terminal::fitsIn(const TextScreen& textScreen, int rows, int cols) {
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            if ((r > rows || c > cols) && !isBlankGlyph(textScreen.at(r, c).ch)) return false;
        }
    }
    return true;
}

void TerminalMachine::Terminal::drawCells(const TextScreen& textScreen, int rows, int cols) {
    std::array<cchar_t, kCols> line{};
    for (int r = 0; r < rows; ++r) {
        Row row;
        for (int c = 0; c < kCols; ++c)
            row[static_cast<std::size_t>(c)] = textScreen.at(r + 1, c + 1);
        if (shownValid[static_cast<std::size_t>(r)] &&
            shownCells[static_cast<std::size_t>(r)] == row)
            continue;
        for (int c = 0; c < cols; ++c) {
            const Cell cell = row[static_cast<std::size_t>(c)];
            const Rendition& rendition = renditionOf(cell.attr);
            const Glyph& glyph = glyphs[rendition.invisible ? ' ' : cell.ch];
            const wchar_t text[2] = {glyph.ch, 0};
            setcchar(&line[static_cast<std::size_t>(c)], text, rendition.attrs | glyph.attrs,
                     rendition.pair, nullptr);
        }
        mvwadd_wchnstr(stdscr, r, 0, line.data(), cols);
        shownCells[static_cast<std::size_t>(r)] = row;
        shownValid[static_cast<std::size_t>(r)] = true;
    }
}

void TerminalMachine::Terminal::drawNotice(int rows, int cols) {
    werase(stdscr);
    std::string text = "RTAF needs a terminal of 80 x 25 (now " + std::to_string(cols) + " x " +
                       std::to_string(rows) + ")";
    if (static_cast<int>(text.size()) > cols) text = "RTAF needs 80 x 25";
    const int length = std::min(static_cast<int>(text.size()), cols);
    mvwaddnstr(stdscr, rows / 2, std::max(0, (cols - length) / 2), text.c_str(), length);
    curs_set(0);
    shownCursorVisible = false;
}

void TerminalMachine::Terminal::present(const TextScreen& textScreen, bool force) {
    const int rows = LINES;
    const int cols = COLS;
    const int cursorRow = textScreen.cursorRow();
    const int cursorCol =
        std::min(textScreen.cursorCol(), kCols);  // parked past the edge: show at 80
    const bool cursorVisible = textScreen.cursorVisible();
    if (!force && presented && textScreen.version() == shownVersion && rows == shownRows &&
        cols == shownCols && cursorRow == shownCursorRow && cursorCol == shownCursorCol &&
        cursorVisible == shownCursorVisible) {
        return;
    }
    if (force || rows != shownRows || cols != shownCols) {
        shownValid.fill(false);
        werase(stdscr);
    }
    const bool fullSize = rows >= kRows && cols >= kCols;
    if (fullSize || fitsIn(textScreen, rows, cols)) {
        if (noticeShown) {
            werase(stdscr);
            shownValid.fill(false);
            noticeShown = false;
        }
        const int visibleRows = std::min(rows, kRows);
        const int visibleCols = std::min(cols, kCols);
        drawCells(textScreen, visibleRows, visibleCols);
        const bool showCursor =
            cursorVisible && cursorRow <= visibleRows && cursorCol <= visibleCols;
        wmove(stdscr, std::min(cursorRow, visibleRows) - 1, std::min(cursorCol, visibleCols) - 1);
        curs_set(showCursor ? 1 : 0);
        shownCursorVisible = cursorVisible;
    } else {
        drawNotice(rows, cols);
        noticeShown = true;
        shownCursorVisible = cursorVisible;
    }
    wnoutrefresh(stdscr);
    doupdate();
    presented = true;
    shownVersion = textScreen.version();
    shownRows = rows;
    shownCols = cols;
    shownCursorRow = cursorRow;
    shownCursorCol = cursorCol;
}

// --- keys -----------------------------------------------------------------

// Reads what curses has without waiting. `gotInput` tells whether anything
// was read at all (a key that decodes to nothing still counts).
std::optional<KeyStroke> TerminalMachine::Terminal::readKey(const TextScreen& textScreen,
                                                            bool& gotInput) {
    wint_t value = 0;
    const int kind = wget_wch(stdscr, &value);
    gotInput = kind != ERR;
    if (kind == ERR) return std::nullopt;
    if (kind == KEY_CODE_YES) {
        const int code = static_cast<int>(value);
        if (code == KEY_RESIZE) {
            // The text screen is the truth: redraw all of it at the new size.
            clearok(curscr, TRUE);
            present(textScreen, true);
            return std::nullopt;
        }
        std::optional<NamedKey> named = namedKeyOf(code);
        if (!named) {
            const auto it = extraKeys.find(code);
            if (it != extraKeys.end()) named = it->second;
        }
        if (!named) return std::nullopt;  // a key the PC never had
        return decoder.feedKey(named->key, named->modifiers);
    }
    return decoder.feedChar(static_cast<char32_t>(value));
}

// Blocks until input is announced, a signal arrives or `seconds` pass.
// Returns 1 for input, 0 for time out, -1 for a signal.
int TerminalMachine::Terminal::waitForInput(double seconds, const sigset_t& waitMask) {
    if (gPendingSignal != 0) return -1;
    seconds = std::max(0.0, seconds);
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(seconds);
    timeout.tv_nsec = static_cast<long>((seconds - static_cast<double>(timeout.tv_sec)) * 1e9);
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // The signals blocked since the last look are let in only while waiting,
    // so none can slip in between that look and the wait.
    const int result = ppoll(&input, 1, &timeout, &waitMask);
    if (result < 0) return -1;
    if (result == 0) return 0;
    if ((input.revents & (POLLERR | POLLNVAL)) != 0 ||
        (input.revents & (POLLIN | POLLHUP)) == POLLHUP) {
        throw TerminalSignal{SIGHUP};
    }
    return 1;
}

// --- TerminalMachine --------------------------------------------------------

TerminalMachine::TerminalMachine(int argc, char** argv) : terminal_(std::make_unique<Terminal>()) {
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandTail_ += ' ';
        commandTail_ += argv[i];
    }
    try {
        terminal_->open();
    } catch (...) {
        terminal_->close(screen_);  // the destructor does not run for a failed constructor
        throw;
    }
}

TerminalMachine::~TerminalMachine() {
    shutdown();
}

void TerminalMachine::shutdown() {
    if (terminal_) terminal_->close(screen_);
}

int TerminalMachine::videoMode() {
    if (terminal_->active && COLS < kCols) return 1;  // counts as a 40-column mode
    if (terminal_->colours == 0) return 7;
    return 3;
}

double TerminalMachine::timeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    localtime_r(&now.tv_sec, &local);
    const double seconds =
        local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
    // The PC clock only moves in whole ticks.
    return std::floor(seconds * kTicksPerSecond) / kTicksPerSecond;
}

double TerminalMachine::elapsed() {
    return secondsBetween(terminal_->start, Clock::now());
}

std::optional<KeyStroke> TerminalMachine::waitKeyStroke(double seconds) {
    Terminal& t = *terminal_;
    if (!t.active) return std::nullopt;
    t.present(screen_, false);

    // Keep the end signals and window changes out until we wait for input.
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int sig : kEndSignals) sigaddset(&blocked, sig);
    sigaddset(&blocked, SIGWINCH);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    struct Unblock {
        const sigset_t& mask;
        ~Unblock() { sigprocmask(SIG_SETMASK, &mask, nullptr); }
    } unblock{previous};
    sigset_t waitMask = previous;
    for (int sig : kEndSignals) sigdelset(&waitMask, sig);
    sigdelset(&waitMask, SIGWINCH);

    // A day is as good as forever and keeps the deadline arithmetic finite.
    const double limit = std::clamp(seconds, 0.0, 86400.0);
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(limit));
    int deadReads = 0;
    for (;;) {
        if (gPendingSignal != 0) {
            const int sig = gPendingSignal;
            gPendingSignal = 0;
            throw TerminalSignal{sig};
        }
        bool gotInput = false;
        if (auto stroke = t.readKey(screen_, gotInput)) return stroke;
        if (gotInput) {
            deadReads = 0;
            continue;
        }
        if (t.decoder.pending()) {
            // An Esc (or the start of a key sequence) with nothing after it.
            if (t.waitForInput(kEscGraceSeconds, waitMask) == 0) {
                if (auto stroke = t.decoder.flush()) return stroke;
            }
            continue;
        }
        const double remaining = secondsBetween(Clock::now(), deadline);
        if (remaining <= 0) return std::nullopt;
        if (t.waitForInput(remaining, waitMask) == 1 && ++deadReads > kDeadReadLimit) {
            // Input announced again and again with nothing to read: end of file.
            throw TerminalSignal{SIGHUP};
        }
    }
}

void TerminalMachine::tone(int hertz, double ticks) {
    Terminal& t = *terminal_;
    if (!t.active) return;
    // Whatever the alert drew is seen while it sounds.
    t.present(screen_, false);
    if (hertz > 0 && elapsed() - t.lastToneEnd > kAlertGapSeconds) beep();
    const double seconds = std::clamp(ticks / kTicksPerSecond, 0.0, 10.0);
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    while (gPendingSignal == 0) {
        const double left = secondsBetween(Clock::now(), end);
        if (left <= 0) break;
        timespec pause{};
        pause.tv_sec = static_cast<time_t>(left);
        pause.tv_nsec = static_cast<long>((left - static_cast<double>(pause.tv_sec)) * 1e9);
        nanosleep(&pause, nullptr);
    }
    t.lastToneEnd = elapsed();
}

std::unique_ptr<PrinterJob> TerminalMachine::openPrinter(std::string& error) {
    const char* target = std::getenv("RTAF_PRINTER");
    return openTerminalPrinter(target ? target : "", error);
}

std::vector<std::string> TerminalMachine::environment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

}  // namespace rtaf
