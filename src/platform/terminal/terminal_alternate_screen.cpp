#include "platform/terminal/terminal_alternate_screen.h"

#include <cstdio>

// term.h defines macros with short everyday names (lines, columns, bell ...);
// it lives in this file alone so they reach no other code.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace rtaf {

namespace {

const char* capability(const char* name) {
    const char* value = tigetstr(name);
    return value == nullptr || value == reinterpret_cast<char*>(-1) || *value == '\0' ? nullptr
                                                                                      : value;
}

int putByte(int ch) {
    return std::putchar(ch);
}

}  // namespace

bool hasAlternateScreen() {
    return capability("smcup") != nullptr && capability("rmcup") != nullptr;
}

void clearAfterEnd() {
    if (const char* clear = capability("clear")) {
        tputs(clear, 1, putByte);
        std::fflush(stdout);
    }
}

void moveCursorAfterEnd(int row) {
    const char* move = capability("cup");
    if (move == nullptr) return;
    tputs(tiparm(move, row, 0), 1, putByte);
    std::fflush(stdout);
}

}  // namespace rtaf
