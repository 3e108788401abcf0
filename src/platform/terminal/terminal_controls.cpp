#include "platform/terminal/terminal_controls.h"

#include <termios.h>
#include <unistd.h>

#include <string>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>

namespace rtaf {

namespace {

// A terminfo string without its padding ("$<5>"): the terminals this runs on
// need no delays.
std::string withoutPadding(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = p + 2;
            while (*close != '\0' && *close != '>') ++close;
            if (*close == '>') {
                p = close;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

const char* capability(const char* name) {
    const char* value = tigetstr(name);
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

std::string fixed(const char* name) {
    const char* value = capability(name);
    return value ? withoutPadding(value) : std::string();
}

bool flag(const char* name) {
    return tigetflag(name) > 0;
}

// The capability with one or two numbers filled in; empty when the terminal
// lacks it. (The presenter keeps what it fills in.)
std::function<std::string(int)> withOne(const char* name) {
    const char* value = capability(name);
    if (value == nullptr) return nullptr;
    return [value](int a) { return withoutPadding(tiparm(value, a)); };
}

std::function<std::string(int, int)> withTwo(const char* name) {
    const char* value = capability(name);
    if (value == nullptr) return nullptr;
    return [value](int a, int b) { return withoutPadding(tiparm(value, a, b)); };
}

// setf/setb number the colours blue=1 and red=4, as the PC does; setaf/setab
// the other way round.
std::function<std::string(int)> colourSetter(const char* ansi, const char* pc) {
    if (auto set = withOne(ansi)) return set;
    auto set = withOne(pc);
    if (!set) return nullptr;
    return [set](int colour) {
        const int swapped = (colour & ~5) | (colour & 1) << 2 | (colour & 4) >> 2;
        return set(swapped);
    };
}

// "Repeat the last glyph n more times", when the terminal's repeat string
// has the usual form of the glyph followed by a count.
std::function<std::string(int)> repeater() {
    const char* rep = capability("rep");
    if (rep == nullptr) return nullptr;
    const std::string sample = withoutPadding(tiparm(rep, 'X', 5));
    if (sample.size() < 2 || sample[0] != 'X' || sample.find('X', 1) != std::string::npos) return nullptr;
    return [rep](int n) { return withoutPadding(tiparm(rep, 'X', n + 1)).substr(1); };
}

}  // namespace

TerminalPresenter::Controls terminalControls(bool utf8) {
    TerminalPresenter::Controls c;
    c.clear = fixed("clear");
    c.sgr0 = fixed("sgr0");
    c.bold = fixed("bold");
    c.blink = fixed("blink");
    c.reverse = fixed("rev");
    c.enterLineGraphics = fixed("smacs");
    c.exitLineGraphics = fixed("rmacs");
    c.eraseLine = fixed("el");
    c.hideCursor = fixed("civis");
    c.showCursor = fixed("cnorm");
    c.carriageReturn = fixed("cr");
    c.down = fixed("cud1");
    c.up = fixed("cuu1");
    c.left = fixed("cub1");
    c.home = fixed("home");
    c.scrollForward = fixed("ind");
    c.scrollBack = fixed("ri");
    c.backColourErase = flag("bce");
    c.autoMargin = flag("am");
    c.eatNewlineGlitch = flag("xenl");
    termios modes{};
    c.newlineReturns = tcgetattr(STDOUT_FILENO, &modes) == 0 && (modes.c_oflag & OPOST) != 0 &&
                       (modes.c_oflag & ONLCR) != 0;
    c.moveTo = withTwo("cup");
    c.row = withOne("vpa");
    c.column = withOne("hpa");
    c.right = withOne("cuf");
    c.leftBy = withOne("cub");
    c.upBy = withOne("cuu");
    c.downBy = withOne("cud");
    c.scrollRegion = withTwo("csr");
    c.scrollForwardBy = withOne("indn");
    c.scrollBackBy = withOne("rin");
    c.foreground = colourSetter("setaf", "setf");
    c.background = colourSetter("setab", "setb");
    c.repeat = repeater();
    c.utf8 = utf8;
    return c;
}

}  // namespace rtaf
