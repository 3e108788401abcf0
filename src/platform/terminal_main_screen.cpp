#include "platform/terminal_main_screen.h"

#include <cstdio>

// term.h defines macros with short everyday names (lines, columns, bell ...);
// it lives in this file alone so they reach no other code.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace rtaf {

namespace {

char* capability(const char* name) {
    char* value = tigetstr(name);
    return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

int putByte(int ch) {
    return std::putchar(ch);
}

}  // namespace

void keepMainScreen() {
    // Creating the screen has already queued the switch to the alternate
    // screen; switch straight back. Then empty both strings in curses' own
    // copy of the terminal description (assigning the public term.h
    // variables does not reach that copy), so the end sends nothing: on some
    // terminals the way back starts by clearing the screen.
    char* enter = capability("smcup");
    char* exit = capability("rmcup");
    if (enter == nullptr || *enter == '\0') return;
    if (exit != nullptr && *exit != '\0') {
        // curses buffers its own output while putp goes through stdio: send
        // curses' part first so the way back comes after the way there.
        doupdate();
        putp(exit);
        std::fflush(stdout);
        *exit = '\0';
    }
    *enter = '\0';
    // What curses believes it drew went to the other screen.
    clearok(curscr, TRUE);
}

void moveCursorAfterEnd(int row) {
    const char* move = capability("cup");
    if (move == nullptr || *move == '\0') return;
    tputs(tiparm(move, row, 0), 1, putByte);
    std::fflush(stdout);
}

}  // namespace rtaf
