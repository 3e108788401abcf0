// The presenter alone: what one update of the reading view costs in time and
// bytes, for the operations the terminal comparison measures, on xterm's
// control strings (xterm-256color). `bytes` is the size of the update.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/terminal/terminal_controls.h"
#include "platform/terminal_presenter.h"

// After the reader's own headers: curses defines macros (`scroll`) that
// would rewrite them.
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace {

using rtaf::Look;
using rtaf::TerminalPresenter;
using namespace rtaf::cellstyle;

// xterm's control strings, from its terminfo entry, as the reader takes them.
TerminalPresenter::Controls xterm() {
    static const bool described = [] {
        int error = 0;
        return setupterm("xterm-256color", STDOUT_FILENO, &error) == OK;
    }();
    if (!described) {
        std::fprintf(stderr, "presenter_bench: no terminfo entry for xterm-256color\n");
        std::exit(1);
    }
    return rtaf::terminalControls(true);
}

// The reading view with book line `first` at the top of the window.
std::vector<Look> readingView(int first) {
    static const char* kWords[] = {"amber ", "binder ", "the ", "folio ", "leaf ", "of ", "Ida ",
                                   "sewing ", "press ", "and ", "Wren ", "dust "};
    std::vector<Look> looks(25 * 80);
    const std::uint32_t bar = make(15, 4, false, false, false);
    const std::uint32_t text = make(0, 6, false, false, false);
    const auto write = [&](int r, int c, const std::string& s, std::uint32_t style) {
        for (char ch : s) {
            if (c < 80) looks[static_cast<std::size_t>(r * 80 + c++)] = Look::of(static_cast<char32_t>(ch), style);
        }
    };
    for (int r = 0; r < 25; ++r) write(r, 0, std::string(80, ' '), r == 0 || r == 24 ? bar : text);
    write(0, 4, "THE AMBER FOLIO", bar);
    write(0, 59, std::to_string(first / 60 + 1) + "    " + std::to_string(first % 60), bar);
    write(24, 8, "F1=HELP  F2=TOOLS   F3=ToC  F4=REF'S  F5=INDEX  F6=INFO  Q=QUIT", bar);
    for (int r = 1; r <= 23; ++r) {
        const int line = first + r;
        if (line % 6 == 0) continue;
        std::string words;
        while (words.size() < 40 + static_cast<std::size_t>(line % 15)) words += kWords[(line * 7 + words.size()) % 12];
        write(r, 0, words, text);
    }
    return looks;
}

// Alternates between two screens, as paging forward and back does.
void update(benchmark::State& state, int step) {
    TerminalPresenter presenter(xterm());
    presenter.assumeCleared(25, 80);
    const std::vector<Look> a = readingView(1000);
    const std::vector<Look> b = readingView(1000 + step);
    presenter.update(25, 80, a, 24, 0, false);
    std::size_t bytes = 0;
    bool forward = true;
    for (auto _ : state) {
        const std::string out = presenter.update(25, 80, forward ? b : a, 24, 0, false);
        bytes += out.size();
        forward = !forward;
    }
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(update, unchanged, 0);
BENCHMARK_CAPTURE(update, oneLine, 1);
BENCHMARK_CAPTURE(update, window, 23);
BENCHMARK_CAPTURE(update, wholeNewScreen, 5000);

}  // namespace

BENCHMARK_MAIN();
