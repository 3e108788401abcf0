// The machine for people: the PC the reader was written for, provided by a
// real terminal through curses. It shows the text screen (code-page-437 glyphs
// and attribute colours), decodes the terminal's keys into PC key strokes,
// reads the local clock, rings the bell for tones and prints through the
// printer of terminal_printer.h.
//
// The text screen is the only truth: the terminal gets a copy of it whenever
// the program is about to wait for a key and every key read is answered (so
// keys that arrive together reach the terminal as one update), and only what
// changed is sent, in one write, by
// the presenter of terminal_presenter.h in the terminal's own control
// strings; curses only sets the terminal up. Keys are read straight from
// the terminal, all that waits in one read, and decoded by key_decoder.h
// from the terminal's own key strings. A terminal
// larger than 80 x 25 shows the screen at its top left; one of 24 rows
// leaves out the one row of the 25 the screen needs least
// (short_terminal.h); a smaller one shows it clipped as long as everything
// written fits (the 40-column questions of the start), otherwise a short
// notice until it is made large enough. Keys typed while the notice shows
// are dropped with the bell: they would act on a screen nobody sees.
//
// Ending: SIGTERM, SIGHUP, SIGINT and SIGQUIT only note the signal; the next
// waitKeyStroke throws TerminalSignal (once per signal received), so the
// program unwinds to main() like any other end; a wait for the printer
// throws it too. These signals, window changes and SIGTSTP are held back
// except while the machine waits: for input, for the terminal or the printer
// to take output, for a tone to end. Every one of those is such a wait, so a
// terminal that stops reading cannot keep the program from ending. A
// terminal that goes away (end of input) is reported the same way as SIGHUP.
// Ctrl+C counts as SIGINT, wherever it is typed: keys typed while the
// printer is waited for are read then, and kept for the next key wait.
//
// The reader draws on the terminal's alternate screen. shutdown(), or the
// destructor, gives the terminal back in its normal modes, on its own screen
// as it was before the start (a terminal without an alternate screen is
// cleared instead), with mouse reporting off, so what main() prints after it
// is all the run leaves; a terminal that takes no output gets its modes back
// and nothing more.
//
// Ctrl+Z, or SIGTSTP from outside, gives the terminal back as the end does
// and stops; once continued, the machine takes the terminal again and draws
// the whole screen afresh. The wheel of a mouse scrolls as the Up and Down
// keys do; other mouse reports are dropped. The terminal's size
// is what the terminal reports, never LINES and COLUMNS, and at most a few
// hundred rows and a thousand columns are kept.
//
// The terminal and the signal dispositions are per process: one
// TerminalMachine at a time. While it lives, SIGPIPE is ignored so a printer
// that goes away is an error, not the end of the program.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/machine.h"

namespace rtaf {

// Thrown by waitKeyStroke when a termination signal arrived or the terminal
// went away. Deliberately not a std::exception: it is an orderly end, not an
// error, and must not be taken for one by a handler of errors.
struct TerminalSignal {
    int signal;
};

// What the user chose for the terminal, beyond the reader's own options.
struct TerminalSettings {
    bool mouse = true;  // the wheel scrolls; off, the terminal keeps the mouse for selecting text
};

// Thrown by the constructor when there is no usable terminal.
struct TerminalUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TerminalMachine : public Machine {
  public:
    // Takes over the terminal on standard input and output. The command tail
    // is argv[1..] joined by single blanks, in code page 437 (from UTF-8 when
    // that is the locale's character set; characters it lacks become '?').
    TerminalMachine(int argc, char** argv, TerminalSettings settings = {});
    ~TerminalMachine() override;
    TerminalMachine(const TerminalMachine&) = delete;
    TerminalMachine& operator=(const TerminalMachine&) = delete;

    // Gives the terminal back (see above). Safe to call more than once; the
    // machine must not be used for screen or keys afterwards.
    void shutdown();

    TextScreen& screen() override { return screen_; }
    int videoMode() override;
    double timeOfDay() override;
    double elapsed() override;
    std::optional<KeyStroke> waitKeyStroke(double seconds) override;
    void tone(int hertz, double ticks) override;
    std::unique_ptr<PrinterJob> openPrinter(std::string& error) override;
    std::vector<std::string> environment() override;
    std::string commandTail() override { return commandTail_; }

  private:
    struct Terminal;  // the curses side

    TextScreen screen_;
    std::string commandTail_;
    std::unique_ptr<Terminal> terminal_;
};

}  // namespace rtaf
