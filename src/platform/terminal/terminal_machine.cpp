#include "platform/terminal/terminal_machine.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <optional>
#include <vector>

#include "platform/cp437.h"
#include "platform/host.h"
#include "platform/key_decoder.h"
#include "platform/short_terminal.h"
#include "platform/terminal/terminal_alternate_screen.h"
#include "platform/terminal/terminal_controls.h"
#include "platform/terminal/terminal_printer.h"
#include "platform/terminal_presenter.h"
#include "platform/terminal_style.h"

// Last: curses defines macros; with these two we get the wide-character
// functions and no function-like macros that could hit our own names.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>

namespace rtaf {

namespace {

// Signals that end the program. Their handler only notes the signal: the
// next key wait turns it into TerminalSignal, so all cleanup happens by
// unwinding, never inside a handler.
constexpr std::array<int, 4> kEndSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The only state a signal handler can reach must be a plain static.
volatile std::sig_atomic_t gPendingSignal = 0;
volatile std::sig_atomic_t gStopRequested = 0;   // SIGTSTP from outside, or Ctrl+Z
volatile std::sig_atomic_t gWindowChanged = 0;   // SIGWINCH

extern "C" void noteEndSignal(int sig) {
    gPendingSignal = sig;
}

extern "C" void noteStopSignal(int) {
    gStopRequested = 1;
}

extern "C" void noteWindowChange(int) {
    gWindowChanged = 1;
}

// Mouse reports of buttons and the wheel, in the SGR form, which has no
// limit on the column. A terminal that knows only the older form sends that.
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1000l";

// How long the end waits for a terminal that does not take its output before
// it gives the terminal up as stalled.
constexpr double kEndOutputSeconds = 0.5;

// How long an Esc, or the start of a key string, waits for the rest before
// it counts as it stands: well under the 50 ms in which Esc must act.
constexpr double kEscDelaySeconds = 0.025;

// One read takes up to this much of what the terminal has sent.
constexpr std::size_t kReadBytes = 4096;

// How long an empty look for keys stands for the next ones.
constexpr std::chrono::microseconds kLookAgainAfter{500};

// Tones closer together than this belong to one alert and ring the bell once.
constexpr double kAlertGapSeconds = 0.4;

// Reads that find input announced but nothing to read: the terminal is gone.
constexpr int kDeadReadLimit = 64;

constexpr int kRows = TextScreen::kRows;
constexpr int kCols = TextScreen::kCols;

// The largest terminal taken at its size; the copies of the screen grow with it.
constexpr int kMaxRows = 300;
constexpr int kMaxCols = 1000;

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

bool isBlankGlyph(std::uint8_t ch) {
    return ch == 0 || ch == ' ' || ch == 255;
}

// Sets LINES and COLUMNS for as long as it lives, then puts back what was there.
class ScreenSizeShown {
  public:
    ScreenSizeShown(const char* lines, const char* columns) {
        for (auto& [name, saved] : saved_) {
            const char* value = std::getenv(name);
            if (value) saved = value;
        }
        setenv("LINES", lines, 1);
        setenv("COLUMNS", columns, 1);
    }
    ~ScreenSizeShown() {
        for (const auto& [name, saved] : saved_) {
            if (saved) {
                setenv(name, saved->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }
    ScreenSizeShown(const ScreenSizeShown&) = delete;
    ScreenSizeShown& operator=(const ScreenSizeShown&) = delete;

  private:
    std::array<std::pair<const char*, std::optional<std::string>>, 2> saved_{{{"LINES", {}}, {"COLUMNS", {}}}};
};

}  // namespace

struct TerminalMachine::Terminal {
    struct Glyph {
        std::uint16_t ch = U' ';  // every glyph of code page 437 lies below U+10000
        bool lineGraphics = false;  // drawn from the terminal's alternate character set
    };

    SCREEN* screen = nullptr;
    bool active = false;
    bool alternateScreen = false;
    bool mouseWanted = true;
    std::string mouseOn;  // empty for a terminal that reports no mouse
    std::string mouseOff;
    int termRows = 0;  // the terminal's size
    int termCols = 0;
    bool utf8 = false;
    int colours = 0;
    std::array<Glyph, 256> glyphs{};
    // The look parts of each attribute byte: the style of a glyph, the style
    // of a blank, and whether every glyph shows as a blank.
    std::array<std::uint16_t, 256> styles{};
    std::array<std::uint16_t, 256> blankStyles{};
    std::array<bool, 256> invisible{};
    // Keys come straight from the terminal, decoded by our own tables.
    KeyInput input;
    bool moreWaiting = false;  // the last read took all it could: there may be more
    // Keys read while waiting for the printer (where Ctrl+C must be seen),
    // for the next key wait.
    std::deque<KeyStroke> typedAhead;
    int deadPrinterReads = 0;

    // The screen goes out through the presenter, which keeps what the
    // terminal shows.
    std::optional<TerminalPresenter> presenter;
    // The looks the terminal should show, and the text screen's rows they
    // were made from; kept twice over, for this update and the last one.
    using Row = std::array<Cell, kCols>;
    struct Wanted {
        std::vector<Look> looks;
        std::array<Row, kRows> rows{};
        std::array<bool, kRows> known{};
    };
    std::array<Wanted, 2> wanted;
    int current = 0;  // the one for this update
    bool wantedCells = false;
    // An empty look for keys is not repeated before this time: the reader
    // looks many times over while it works, and a key that arrives meanwhile
    // is read at the next wait, which always looks.
    Clock::time_point quietUntil{};
    bool presented = false;
    std::uint64_t shownVersion = 0;
    int shownRows = 0;
    int shownCols = 0;
    int shownCursorRow = 0;
    int shownCursorCol = 0;
    bool shownCursorVisible = false;
    int shownFirstRow = 1;
    // The row of the text screen a terminal of 24 rows left out last; the
    // layout stays while that row is blank (see short_terminal.h).
    int leftOut = kRows;
    double lastRefusal = -1e9;  // when a key typed under the size notice last rang the bell

    Clock::time_point start = Clock::now();
    double lastToneEnd = -1e9;

    std::array<struct sigaction, kEndSignals.size()> savedEndActions{};
    struct sigaction savedPipeAction {};
    struct sigaction savedStopAction {};
    struct sigaction savedWindowAction {};
    bool stopsCaught = false;  // false when the program was started with SIGTSTP ignored
    bool signalsInstalled = false;
    // The end signals, stops and window changes are held back except while
    // the machine waits (for input, for the terminal to take output, for the
    // printer, for a tone to end), which lets them in; so none can slip in
    // between the last look for them and a wait.
    sigset_t savedMask{};
    sigset_t waitMask{};

    // The frames go out through a descriptor of their own on the terminal,
    // non-blocking, so that a terminal that stops reading (a stalled
    // connection, flow control) is waited for where signals get in. Without
    // one, standard output is written in small pieces after a poll.
    int outFd = -1;
    // A terminal that did not take the output in time at the end: what is
    // still to say to it is left unsaid rather than waited for.
    bool stalled = false;
    std::string bell;  // sent by us: curses' own beep would write where no signal gets in
    termios savedModes{};
    bool modesSaved = false;

    void open();
    void close(const TextScreen& screen);

    void installSignals();
    void restoreSignals();
    void buildGlyphs();
    void buildStyles();
    void makeKeyInput(bool asciiInput);
    void takeOverScreen();
    void readSize();

    void present(const TextScreen& screen, bool force, double limit = -1);
    int firstShownRow(const TextScreen& screen) const;
    bool showsScreen(const TextScreen& screen, int firstRow) const;
    void refuseUnseenKey();
    void wantCells(const TextScreen& screen, int firstRow, int rows, int cols);
    void wantNotice(int rows, int cols);
    static bool fitsIn(const TextScreen& screen, int firstRow, int rows, int cols);
    bool send(const std::string& bytes, double limit = -1);
    bool waitWritable(int fd, double limit);
    void takeNewSize(const TextScreen& screen);
    void giveBack(const TextScreen& screen, bool ending);
    void suspend(const TextScreen& screen);

    std::size_t readInput();
    std::optional<KeyStroke> nextKey();
    bool lookForInput();
    int waitForInput(double seconds);
    void waitForPrinter(int fd, double seconds);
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

    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        throw TerminalUnavailable("standard input and output must be a terminal");
    }
    modesSaved = tcgetattr(STDOUT_FILENO, &savedModes) == 0;
    if (const char* name = ttyname(STDOUT_FILENO)) {
        outFd = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        // Only the very terminal of standard output will do.
        struct stat mine {}, theirs {};
        if (outFd >= 0 && (fstat(outFd, &mine) != 0 || fstat(STDOUT_FILENO, &theirs) != 0 ||
                           mine.st_rdev != theirs.st_rdev || !isatty(outFd))) {
            ::close(outFd);
            outFd = -1;
        }
    }
    // Our handlers go in before curses starts, so curses leaves these signals
    // to us instead of installing its own (which would end the process).
    installSignals();
    {
        // Curses only reads keys here; its own copies of the screen are not
        // needed, so it is told of a screen of one cell while it starts.
        const ScreenSizeShown tiny("1", "1");
        screen = newterm(nullptr, stdout, stdin);
    }
    if (screen == nullptr) {
        restoreSignals();
        const char* term = std::getenv("TERM");
        throw TerminalUnavailable(std::string("cannot use the terminal type \"") +
                                  (term ? term : "") + "\"");
    }
    set_term(screen);
    active = true;
    alternateScreen = hasAlternateScreen();

    // Ctrl+S is a key of the reader, so the terminal must not take it for
    // flow control; Ctrl+C and Ctrl+Z are read as keys and act as the
    // signals would (nextKey), so that they too wait for a safe moment.
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    // A refresh must always complete: we present only before waiting and
    // skip presenting an unchanged screen, so a refresh cut short by typed
    // keys would leave the terminal behind.
    typeahead(-1);
    scrollok(stdscr, FALSE);
    // Mouse reports are taken apart by our decoder; curses never reads.
    const char* mouseKey = tigetstr("kmous");
    if (mouseWanted && mouseKey != nullptr && mouseKey != reinterpret_cast<char*>(-1) &&
        *mouseKey != '\0') {
        mouseOn = kMouseOn;
        mouseOff = kMouseOff;
    }
    // NO_COLOR: not one colour sequence, curses' own included; the
    // attributes then show as bold, reverse and blink (terminal_style.h).
    const char* noColour = std::getenv("NO_COLOR");
    const bool coloursWanted = noColour == nullptr || *noColour == '\0';
    if (coloursWanted && has_colors() && start_color() == OK && COLORS >= 8) {
        colours = COLORS >= 16 ? 16 : 8;
        // Every cell gets explicit colours; this only tells curses that the
        // terminal's own colours are fine after the end, so it does not
        // blank the bottom row (part of the last screen) to restore them.
        use_default_colors();
    }
    buildGlyphs();
    buildStyles();
    makeKeyInput(asciiInput);
    takeOverScreen();
}

// Curses settles its (one-cell) screen once and is never asked to draw
// again: its windows stay untouched, so reading keys never refreshes them,
// and from here on the presenter writes every byte of the screen.
void TerminalMachine::Terminal::takeOverScreen() {
    if (tigetstr("cup") == nullptr || tigetstr("cup") == reinterpret_cast<char*>(-1)) {
        throw TerminalUnavailable("the terminal cannot place its cursor");
    }
    wmove(stdscr, 0, 0);
    wnoutrefresh(stdscr);
    doupdate();  // after a stop, this is where curses goes back to the alternate screen
    // The presenter sends every byte as the terminal should get it (curses
    // has already switched off the newline's carriage return), so the
    // kernel need not look at each byte on its way out. Curses keeps the
    // modes for its next return from a stop.
    termios modes{};
    if (tcgetattr(STDOUT_FILENO, &modes) == 0 && (modes.c_oflag & OPOST) != 0) {
        modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        if (tcsetattr(STDOUT_FILENO, TCSANOW, &modes) == 0) def_prog_mode();
    }
    if (!mouseOn.empty()) send(mouseOn);
    readSize();
    presenter.emplace(terminalControls(utf8));
    const char* bel = tigetstr("bel");
    bell = bel == nullptr || bel == reinterpret_cast<char*>(-1) ? std::string("\a") : std::string(bel);
    // What the screen shows now is not known: the first update clears it.
    presenter->invalidate();
    presented = false;
}

// The size of the terminal as the terminal itself reports it, or as its
// description says. LINES and COLUMNS are not asked: a wrong value there
// would only make the copies of the screen huge.
void TerminalMachine::Terminal::readSize() {
    winsize size{};
    const bool reported = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
    termRows = reported ? size.ws_row : tigetnum("lines");
    termCols = reported ? size.ws_col : tigetnum("cols");
    if (termRows <= 0) termRows = 24;
    if (termCols <= 0) termCols = 80;
    // Only the top left 80 x 25 is ever drawn; beyond the caps the terminal
    // keeps the blank of its first clear.
    termRows = std::min(termRows, kMaxRows);
    termCols = std::min(termCols, kMaxCols);
}

void TerminalMachine::Terminal::close(const TextScreen& textScreen) {
    if (active) {
        giveBack(textScreen, true);
        active = false;
        delscreen(screen);
        screen = nullptr;
    }
    if (outFd >= 0) {
        ::close(outFd);
        outFd = -1;
    }
    restoreSignals();
}

// Leaves the terminal as the end of the program does (`ending`) or a stop:
// normal modes, mouse reporting off, the cursor shown, the terminal's own
// screen back. A terminal without an alternate screen keeps the last screen
// over a stop, the cursor on a fresh line below it, and is cleared at the
// end. A terminal that does not take output within a moment gets its modes
// back and nothing more, so the end never hangs on it.
void TerminalMachine::Terminal::giveBack(const TextScreen& textScreen, bool ending) {
    const bool screenStays = !alternateScreen && !ending;
    // The last screen is what the program drew last, even if it never waited
    // for a key after drawing it.
    if (screenStays) present(textScreen, false, kEndOutputSeconds);
    const int lastRow = std::min(termRows, kRows) - 1;
    // The cursor goes home, where curses believes it is, so its own end
    // starts from the right place.
    if (presenter && !stalled) send(presenter->finish(0, 0) + mouseOff, kEndOutputSeconds);
    presenter.reset();
    if (!stalled) stalled = !waitWritable(STDOUT_FILENO, kEndOutputSeconds);
    if (stalled) {
        // Curses writes its end with blocking writes: it writes to nowhere,
        // and the modes are put back here.
        std::fflush(stdout);
        const int terminalOut = ::dup(STDOUT_FILENO);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (terminalOut >= 0 && nowhere >= 0) ::dup2(nowhere, STDOUT_FILENO);
        endwin();
        std::fflush(stdout);
        if (terminalOut >= 0 && nowhere >= 0) ::dup2(terminalOut, STDOUT_FILENO);
        if (nowhere >= 0) ::close(nowhere);
        if (terminalOut >= 0) ::close(terminalOut);
        if (modesSaved) tcsetattr(STDOUT_FILENO, TCSANOW, &savedModes);
        return;
    }
    endwin();  // normal modes, visible cursor, default colours, the terminal's own screen
    if (screenStays) {
        // The shell's prompt goes on a fresh line below the last screen
        // (which scrolls up one line on a terminal of just 25 rows).
        moveCursorAfterEnd(lastRow);
        std::fputs("\n", stdout);
    } else if (!alternateScreen) {
        clearAfterEnd();
    }
    std::fflush(stdout);
}

// SIGTSTP or Ctrl+Z: the terminal is given back as at the end, the program
// stops, and once continued it takes the terminal again and draws the whole
// screen afresh (the shell has written over it meanwhile).
void TerminalMachine::Terminal::suspend(const TextScreen& textScreen) {
    gStopRequested = 0;
    giveBack(textScreen, false);
    stalled = false;
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGTSTP);
    // Raised while held, it stops the program the moment it is let in.
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    sigprocmask(SIG_BLOCK, &only, nullptr);
    struct sigaction note {};
    note.sa_handler = noteStopSignal;
    sigemptyset(&note.sa_mask);
    note.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &note, nullptr);
    gStopRequested = 0;
    // Curses takes back its modes at its next update.
    takeOverScreen();
    present(textScreen, true);
}

// The terminal's new size, and all of the text screen drawn afresh at it.
void TerminalMachine::Terminal::takeNewSize(const TextScreen& textScreen) {
    gWindowChanged = 0;
    readSize();
    if (presenter) presenter->invalidate();
    present(textScreen, true);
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
    // Window changes are ours too, so curses never resizes its own (unused)
    // copies of the screen, and a stop from outside is handled at a wait.
    // One started with stops ignored stays so.
    gWindowChanged = 0;
    gStopRequested = 0;
    struct sigaction window = action;
    window.sa_handler = noteWindowChange;
    sigaction(SIGWINCH, &window, &savedWindowAction);
    sigaction(SIGTSTP, nullptr, &savedStopAction);
    stopsCaught = savedStopAction.sa_handler != SIG_IGN;
    if (stopsCaught) {
        struct sigaction stop = action;
        stop.sa_handler = noteStopSignal;
        sigaction(SIGTSTP, &stop, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &savedPipeAction);
    sigset_t held;
    sigemptyset(&held);
    for (int sig : kEndSignals) sigaddset(&held, sig);
    sigaddset(&held, SIGWINCH);
    sigaddset(&held, SIGTSTP);
    sigprocmask(SIG_BLOCK, &held, &savedMask);
    waitMask = savedMask;
    for (int sig : kEndSignals) sigdelset(&waitMask, sig);
    sigdelset(&waitMask, SIGWINCH);
    sigdelset(&waitMask, SIGTSTP);
    signalsInstalled = true;
}

void TerminalMachine::Terminal::restoreSignals() {
    if (!signalsInstalled) return;
    // Held signals arrive now, while they are still only noted.
    sigprocmask(SIG_SETMASK, &savedMask, nullptr);
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        sigaction(kEndSignals[i], &savedEndActions[i], nullptr);
    sigaction(SIGPIPE, &savedPipeAction, nullptr);
    sigaction(SIGWINCH, &savedWindowAction, nullptr);
    if (stopsCaught) sigaction(SIGTSTP, &savedStopAction, nullptr);
    signalsInstalled = false;
}

void TerminalMachine::Terminal::buildGlyphs() {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        Glyph& glyph = glyphs[static_cast<std::size_t>(b)];
        glyph.ch = static_cast<std::uint16_t>(asciiFallback(byte));
        glyph.lineGraphics = false;
        if (utf8) {
            const char32_t u = byte == 255 ? U' ' : cp437ToUnicode(byte);
            // A glyph the terminal would draw in other than one column would
            // shift the rest of its row; those few keep their ASCII stand-in.
            if (::wcwidth(static_cast<wchar_t>(u)) == 1 && u <= 0xFFFF) glyph.ch = static_cast<std::uint16_t>(u);
            continue;
        }
        chtype line = 0;
        switch (lineGlyphOf(byte)) {
            case LineGlyph::None:
                break;
            case LineGlyph::Vertical:
                line = ACS_VLINE;
                break;
            case LineGlyph::Horizontal:
                line = ACS_HLINE;
                break;
            case LineGlyph::TopLeft:
                line = ACS_ULCORNER;
                break;
            case LineGlyph::TopRight:
                line = ACS_URCORNER;
                break;
            case LineGlyph::BottomLeft:
                line = ACS_LLCORNER;
                break;
            case LineGlyph::BottomRight:
                line = ACS_LRCORNER;
                break;
            case LineGlyph::LeftTee:
                line = ACS_LTEE;
                break;
            case LineGlyph::RightTee:
                line = ACS_RTEE;
                break;
            case LineGlyph::TopTee:
                line = ACS_TTEE;
                break;
            case LineGlyph::BottomTee:
                line = ACS_BTEE;
                break;
            case LineGlyph::Cross:
                line = ACS_PLUS;
                break;
        }
        // The terminal's line graphics, as its description maps them, or
        // curses' own ASCII substitutes when it has none.
        const chtype text = line & A_CHARTEXT;
        if (text >= 32 && text < 127) {
            glyph.ch = static_cast<std::uint16_t>(text);
            glyph.lineGraphics = (line & A_ALTCHARSET) != 0;
        }
    }
}

void TerminalMachine::Terminal::buildStyles() {
    for (int a = 0; a < 256; ++a) {
        const TerminalStyle style = terminalStyleOf(static_cast<std::uint8_t>(a), colours);
        styles[static_cast<std::size_t>(a)] = static_cast<std::uint16_t>(
            cellstyle::make(style.foreground, style.background, style.bold, style.blink, style.reverse));
        blankStyles[static_cast<std::size_t>(a)] = Look::of(U' ', styles[static_cast<std::size_t>(a)]).style;
        invisible[static_cast<std::size_t>(a)] = style.invisible;
    }
}

// Curses only sets the terminal up: its keypad mode makes the terminal send
// the key strings its description lists, and we match those ourselves.
void TerminalMachine::Terminal::makeKeyInput(bool asciiInput) {
    std::vector<KeyString> keys = keyStringsOf([](const char* name) -> const char* {
        const char* value = tigetstr(name);
        return value == reinterpret_cast<char*>(-1) ? nullptr : value;
    });
    std::function<char32_t(unsigned char)> byteChar;
    // A character set of one byte per character other than ASCII: its
    // characters by the C library. ASCII keeps the bytes, for the eighth-bit Alt.
    if (!utf8 && !asciiInput) {
        byteChar = [](unsigned char byte) {
            const wint_t ch = ::btowc(byte);
            return ch == WEOF ? char32_t{0xFFFD} : static_cast<char32_t>(ch);
        };
    }
    input = KeyInput(std::move(keys), utf8, asciiInput, byteChar);
}

// --- presenting the text screen --------------------------------------------

// The text screen's row shown on the terminal's top row: 2 when a terminal
// one row short leaves the header out, else 1.
int TerminalMachine::Terminal::firstShownRow(const TextScreen& textScreen) const {
    if (termRows != kShortTerminalRows) return 1;
    return leftOutRow(textScreen, leftOut) == 1 ? 2 : 1;
}

// Whether the terminal shows the text screen rather than the size notice:
// from 80 x 24 up it always does; a smaller one only while nothing is
// written where it cannot show it (the 40-column questions of the start).
bool TerminalMachine::Terminal::showsScreen(const TextScreen& textScreen, int firstRow) const {
    return (termRows >= kShortTerminalRows && termCols >= kCols) || fitsIn(textScreen, firstRow, termRows, termCols);
}

// A key typed while the size notice shows would act on a screen nobody
// sees: it is dropped, with the bell (once for a run of keys).
void TerminalMachine::Terminal::refuseUnseenKey() {
    const double now = secondsBetween(start, Clock::now());
    if (now - lastRefusal > kAlertGapSeconds) send(bell);
    lastRefusal = now;
}

bool TerminalMachine::Terminal::fitsIn(const TextScreen& textScreen, int firstRow, int rows, int cols) {
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            if ((r < firstRow || r >= firstRow + rows || c > cols) && !isBlankGlyph(textScreen.at(r, c).ch))
                return false;
        }
    }
    return true;
}

// The looks the terminal should show: the text screen from row `firstRow`
// at the top left, the rest of a larger terminal blank in its own colours. A
// row of the text screen that was there before, in its place or one row up
// or down (the window scrolled), keeps the looks made for it then.
void TerminalMachine::Terminal::wantCells(const TextScreen& textScreen, int firstRow, int rows, int cols) {
    static_assert(sizeof(Row) == kCols * 2, "rows of cells are compared as bytes");
    const auto size = static_cast<std::size_t>(rows * cols);
    if (!wantedCells || wanted[0].looks.size() != size) {
        for (Wanted& w : wanted) {
            w.looks.assign(size, Look{});
            w.known.fill(false);
        }
        wantedCells = true;
    }
    const Wanted& last = wanted[static_cast<std::size_t>(current)];
    current = 1 - current;
    Wanted& next = wanted[static_cast<std::size_t>(current)];
    const int visibleRows = std::min(rows, kRows - firstRow + 1);
    const int visibleCols = std::min(cols, kCols);
    int shift = 0;
    for (int r = 0; r < visibleRows; ++r) {
        const Cell* row = &textScreen.at(r + firstRow, 1);  // a row's cells lie side by side
        Look* out = next.looks.data() + static_cast<std::ptrdiff_t>(r) * cols;
        std::memcpy(next.rows[static_cast<std::size_t>(r)].data(), row, sizeof(Row));
        next.known[static_cast<std::size_t>(r)] = true;
        int from = -1;
        // Rows that moved moved together: the shift the row above had is tried first.
        const std::array<int, 4> candidates{r + shift, r, r + 1, r - 1};
        for (std::size_t i = 0; i < candidates.size() && from < 0; ++i) {
            const int candidate = candidates[i];
            if (i > 0 && candidate == r + shift) continue;
            if (candidate >= 0 && candidate < visibleRows && last.known[static_cast<std::size_t>(candidate)] &&
                std::memcmp(row, last.rows[static_cast<std::size_t>(candidate)].data(), sizeof(Row)) == 0) {
                from = candidate;
            }
        }
        if (from >= 0) {
            shift = from - r;
            std::memcpy(out, last.looks.data() + static_cast<std::ptrdiff_t>(from) * cols,
                        sizeof(Look) * static_cast<std::size_t>(visibleCols));
            continue;
        }
        for (int c = 0; c < visibleCols; ++c) {
            const Cell cell = row[c];
            const Glyph& glyph = glyphs[invisible[cell.attr] ? ' ' : cell.ch];
            if (glyph.ch == U' ' && !glyph.lineGraphics) {
                out[c] = Look{U' ', blankStyles[cell.attr]};
            } else {
                out[c] = Look{glyph.ch, static_cast<std::uint16_t>(styles[cell.attr] |
                                                                    (glyph.lineGraphics ? cellstyle::kLineGraphics : 0u))};
            }
        }
    }
}

void TerminalMachine::Terminal::wantNotice(int rows, int cols) {
    std::vector<Look>& looks = wanted[static_cast<std::size_t>(current)].looks;
    looks.assign(static_cast<std::size_t>(rows * cols), Look{});
    wantedCells = false;
    std::string text = "RTAF needs a terminal of 80 x 24 (now " + std::to_string(cols) + " x " +
                       std::to_string(rows) + ")";
    if (static_cast<int>(text.size()) > cols) text = "RTAF needs 80 x 24";
    const int length = std::min(static_cast<int>(text.size()), cols);
    const int row = rows / 2;
    const int col = std::max(0, (cols - length) / 2);
    for (int i = 0; i < length; ++i) {
        looks[static_cast<std::size_t>(row * cols + col + i)] =
            Look::of(static_cast<char32_t>(text[static_cast<std::size_t>(i)]), Look{}.style);
    }
}

// Waits until `fd` takes output, letting the held signals in meanwhile.
// False when a signal that ends or stops the program came first, when
// `limit` seconds (if not negative) passed, or when the terminal is gone.
bool TerminalMachine::Terminal::waitWritable(int fd, double limit) {
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(limit, 0.0)));
    for (;;) {
        if (gPendingSignal != 0 || gStopRequested != 0) return false;
        const timespec timeout = timespecOf(limit >= 0 ? std::max(0.0, secondsBetween(Clock::now(), deadline)) : 0.0);
        pollfd output{fd, POLLOUT, 0};
        const int result = ppoll(&output, 1, limit >= 0 ? &timeout : nullptr, &waitMask);
        if (result > 0) return (output.revents & POLLOUT) != 0;
        if (result == 0) return false;
        if (errno != EINTR) return false;
        // A window change only; the next key wait takes the new size.
    }
}

// Writes all of `bytes`, or gives up (false) as waitWritable does. A frame cut
// short leaves the terminal showing something unknown: the next one is drawn
// whole.
bool TerminalMachine::Terminal::send(const std::string& bytes, double limit) {
    const int fd = outFd >= 0 ? outFd : STDOUT_FILENO;
    // A blocking descriptor takes at most this much without blocking once it
    // polls writable.
    const std::size_t piece = outFd >= 0 ? bytes.size() : 256;
    std::size_t done = 0;
    bool wait = outFd < 0;
    while (done < bytes.size()) {
        if (wait && !waitWritable(fd, limit)) {
            if (presenter) presenter->invalidate();
            presented = false;
            if (limit >= 0 && gPendingSignal == 0 && gStopRequested == 0) stalled = true;
            return false;
        }
        const ssize_t n = ::write(fd, bytes.data() + done, std::min(piece, bytes.size() - done));
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            wait = outFd < 0;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            wait = true;
        } else {
            return false;  // a terminal that is gone: the key wait will notice
        }
    }
    return true;
}

void TerminalMachine::Terminal::present(const TextScreen& textScreen, bool force, double limit) {
    if (!presenter || stalled) return;
    const int rows = termRows;
    const int cols = termCols;
    const int cursorRow = textScreen.cursorRow();
    const int cursorCol =
        std::min(textScreen.cursorCol(), kCols);  // parked past the edge: show at 80
    const bool cursorVisible = textScreen.cursorVisible();
    const int firstRow = firstShownRow(textScreen);
    if (!force && presented && textScreen.version() == shownVersion && rows == shownRows &&
        cols == shownCols && cursorRow == shownCursorRow && cursorCol == shownCursorCol &&
        cursorVisible == shownCursorVisible && firstRow == shownFirstRow) {
        return;
    }
    if (rows <= 0 || cols <= 0) return;
    if (rows == kShortTerminalRows) {
        leftOut = firstRow == 1 ? kRows : 1;
    } else {
        leftOut = kRows;  // a terminal made one row short again starts from the usual layout
    }
    const int shownCursorLine = cursorRow - firstRow + 1;  // the cursor's row on the terminal
    bool showCursor = false;
    if (showsScreen(textScreen, firstRow)) {
        wantCells(textScreen, firstRow, rows, cols);
        showCursor = cursorVisible && shownCursorLine >= 1 && shownCursorLine <= rows && cursorCol <= cols;
    } else {
        wantNotice(rows, cols);
    }
    if (!send(presenter->update(rows, cols, wanted[static_cast<std::size_t>(current)].looks, shownCursorLine - 1,
                                cursorCol - 1, showCursor),
              limit)) {
        return;
    }
    presented = true;
    shownVersion = textScreen.version();
    shownRows = rows;
    shownCols = cols;
    shownCursorRow = cursorRow;
    shownCursorCol = cursorCol;
    shownCursorVisible = cursorVisible;
    shownFirstRow = firstRow;
}

// --- keys -----------------------------------------------------------------

// One read of everything the terminal has sent, once a wait announced it.
// Returns how many bytes came: none means the terminal is gone (or another
// reader took them first).
std::size_t TerminalMachine::Terminal::readInput() {
    std::array<char, kReadBytes> bytes;
    const ssize_t n = ::read(STDIN_FILENO, bytes.data(), bytes.size());
    if (n <= 0) return 0;
    const auto count = static_cast<std::size_t>(n);
    input.feed(std::string_view(bytes.data(), count));
    moreWaiting = count == bytes.size();
    // All that waited was taken: the looks the reader makes while it answers
    // these keys need not ask again at once.
    if (!moreWaiting) quietUntil = Clock::now() + kLookAgainAfter;
    return count;
}

// The next key of what was read. Ctrl+C and Ctrl+Z (raw mode hands them over
// as bytes) do what the terminal would do with them: SIGINT, and a stop where
// stops are caught at all (a shell without job control starts us with them
// ignored). Either ends the look, so that it acts before any later key.
std::optional<KeyStroke> TerminalMachine::Terminal::nextKey() {
    while (std::optional<KeyStroke> stroke = input.next()) {
        if (stroke->shiftState != shift::kCtrl || (stroke->ch != 3 && stroke->ch != 26)) return stroke;
        if (stroke->ch == 3) {
            gPendingSignal = SIGINT;
            return std::nullopt;
        }
        if (stopsCaught) {
            gStopRequested = 1;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A look for keys that does not wait; it lets the held signals in as a wait
// would. True when it found input or a signal.
bool TerminalMachine::Terminal::lookForInput() {
    const Clock::time_point now = Clock::now();
    if (now < quietUntil) return false;
    const int result = waitForInput(0);
    if (result == 1) return readInput() > 0;
    if (result == 0) quietUntil = now + kLookAgainAfter;
    return result < 0;
}

// Blocks until input is announced, a signal arrives or `seconds` pass.
// Returns 1 for input, 0 for time out, -1 for a signal.
int TerminalMachine::Terminal::waitForInput(double seconds) {
    if (gPendingSignal != 0) return -1;
    seconds = std::max(0.0, seconds);
    const timespec timeout = timespecOf(seconds);
    pollfd typed{STDIN_FILENO, POLLIN, 0};
    const int result = ppoll(&typed, 1, &timeout, &waitMask);
    quietUntil = {};  // after a wait, the next look reads
    if (result < 0) return -1;
    if (result == 0) return 0;
    if ((typed.revents & (POLLERR | POLLNVAL)) != 0 ||
        (typed.revents & (POLLIN | POLLHUP)) == POLLHUP) {
        throw TerminalSignal{SIGHUP};
    }
    return 1;
}

// Waits for the printer to take output, for a signal, or for keys, which are
// read (Ctrl+C is a signal) and kept for the next key wait.
void TerminalMachine::Terminal::waitForPrinter(int fd, double seconds) {
    const timespec timeout = timespecOf(std::max(seconds, 0.0));
    std::array<pollfd, 2> watched{{{STDIN_FILENO, POLLIN, 0}, {fd, POLLOUT, 0}}};
    const nfds_t count = fd >= 0 ? 2 : 1;
    if (gPendingSignal == 0 &&
        ppoll(watched.data(), count, seconds >= 0 ? &timeout : nullptr, &waitMask) > 0) {
        const short typed = watched[0].revents;
        if ((typed & (POLLERR | POLLNVAL)) != 0 || (typed & (POLLIN | POLLHUP)) == POLLHUP) {
            throw TerminalSignal{SIGHUP};
        }
        if ((typed & POLLIN) != 0) {
            // Input announced again and again with nothing to read: end of file.
            deadPrinterReads = readInput() > 0 ? 0 : deadPrinterReads + 1;
            if (deadPrinterReads > kDeadReadLimit) throw TerminalSignal{SIGHUP};
            while (gPendingSignal == 0) {
                const std::optional<KeyStroke> stroke = nextKey();
                if (!stroke) break;
                typedAhead.push_back(*stroke);
            }
        }
    }
    if (gPendingSignal != 0) {
        const int sig = gPendingSignal;
        gPendingSignal = 0;
        throw TerminalSignal{sig};
    }
}

// --- TerminalMachine --------------------------------------------------------

TerminalMachine::TerminalMachine(int argc, char** argv, TerminalSettings settings)
    : terminal_(std::make_unique<Terminal>()) {
    terminal_->mouseWanted = settings.mouse;
    commandTail_ = commandTailOf(argc, argv);
    try {
        terminal_->open();
    } catch (...) {
        terminal_->close(screen_);  // the destructor does not run for a failed constructor
        throw;
    }
    // The reader knows only the screen's code page: a name typed on a UTF-8
    // command line comes in as its glyphs there.
    if (terminal_->utf8) commandTail_ = utf8ToCp437(commandTail_);
}

TerminalMachine::~TerminalMachine() {
    shutdown();
}

void TerminalMachine::shutdown() {
    if (terminal_) terminal_->close(screen_);
}

int TerminalMachine::videoMode() {
    if (terminal_->active && terminal_->termCols < kCols) return 1;  // counts as a 40-column mode
    if (terminal_->colours == 0) return 7;
    return 3;
}

double TerminalMachine::timeOfDay() {
    return localTimeOfDay();
}

double TerminalMachine::elapsed() {
    return secondsBetween(terminal_->start, Clock::now());
}

std::optional<KeyStroke> TerminalMachine::waitKeyStroke(double seconds) {
    Terminal& t = *terminal_;
    if (!t.active) return std::nullopt;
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
        if (gStopRequested != 0) t.suspend(screen_);
        if (gWindowChanged != 0) t.takeNewSize(screen_);
        if (!t.typedAhead.empty()) {
            const KeyStroke stroke = t.typedAhead.front();
            t.typedAhead.pop_front();
            return stroke;
        }
        if (auto stroke = t.nextKey()) {
            if (t.showsScreen(screen_, t.firstShownRow(screen_))) return stroke;
            t.refuseUnseenKey();
            continue;
        }
        if (gPendingSignal != 0 || gStopRequested != 0) continue;
        if (t.input.pending()) {
            // An Esc (or the start of a key string) with nothing after it yet.
            const int waited = t.waitForInput(kEscDelaySeconds);
            if (waited == 1) {
                t.readInput();
            } else if (waited == 0) {
                t.input.expire();
            }
            continue;
        }
        if (t.moreWaiting) {
            t.moreWaiting = false;
            t.lookForInput();
            continue;
        }
        // Everything read is answered: the moment to bring the terminal up to
        // date. Keys that came in one read reach the terminal as one update.
        t.present(screen_, false);
        const double remaining = secondsBetween(Clock::now(), deadline);
        if (remaining <= 0) {
            // A look that does not wait still lets in what is held, so a long
            // search or print ends on a signal as a wait would.
            if (!t.lookForInput()) return std::nullopt;
            continue;
        }
        if (t.waitForInput(remaining) == 1) {
            // Input announced again and again with nothing to read: end of file.
            deadReads = t.readInput() > 0 ? 0 : deadReads + 1;
            if (deadReads > kDeadReadLimit) throw TerminalSignal{SIGHUP};
        }
    }
}

void TerminalMachine::tone(int hertz, double ticks) {
    Terminal& t = *terminal_;
    if (!t.active) return;
    // Whatever the alert drew is seen while it sounds.
    t.present(screen_, false);
    if (hertz > 0 && elapsed() - t.lastToneEnd > kAlertGapSeconds) t.send(t.bell);
    const double seconds = std::clamp(ticks / kTicksPerSecond, 0.0, 10.0);
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    // The tone is a wait like any other: it lets the held signals in.
    while (gPendingSignal == 0 && gStopRequested == 0) {
        const double left = secondsBetween(Clock::now(), end);
        if (left <= 0) break;
        const timespec pause = timespecOf(left);
        ppoll(nullptr, 0, &pause, &t.waitMask);
    }
    t.lastToneEnd = elapsed();
}

std::unique_ptr<PrinterJob> TerminalMachine::openPrinter(std::string& error) {
    return openTerminalPrinter(error, [this](int fd, double seconds) {
        terminal_->waitForPrinter(fd, seconds);
    });
}

std::vector<std::string> TerminalMachine::environment() {
    return processEnvironment();
}

}  // namespace rtaf
