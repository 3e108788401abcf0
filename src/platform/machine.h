// The machine the reader runs on: the services of the PC it was written for,
// reduced to what the reader uses. The terminal machine serves people
// (ncurses), the web machine serves them in a browser (platform/web/), and
// the virtual machine serves tests, making every run deterministic and
// costing no real time.
//
// Files are not part of the machine: the reader opens real files in its data
// folder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_screen.h"

namespace rtaf {

// Bits of the keyboard shift-state byte.
namespace shift {
inline constexpr std::uint8_t kRightShift = 0x01;
inline constexpr std::uint8_t kLeftShift = 0x02;
inline constexpr std::uint8_t kCtrl = 0x04;
inline constexpr std::uint8_t kAlt = 0x08;
inline constexpr std::uint8_t kScrollLock = 0x10;
inline constexpr std::uint8_t kNumLock = 0x20;
inline constexpr std::uint8_t kCapsLock = 0x40;
inline constexpr std::uint8_t kInsert = 0x80;
}  // namespace shift

// One key stroke as the keyboard delivers it: an ordinary key has a non-zero
// character; an extended key has character 0 and its scan code. The scan code
// and the shift state are what hot keys are matched on.
struct KeyStroke {
    std::uint8_t ch = 0;
    std::uint8_t scan = 0;
    std::uint8_t shiftState = 0;
    bool operator==(const KeyStroke&) const = default;
};

// A stream of printed lines; the printer job ends when the object is closed.
class PrinterJob {
public:
    virtual ~PrinterJob() = default;
    // Sends one line (without line end). Returns false and sets `error` when the
    // printer cannot take it.
    virtual bool printLine(std::string_view line, std::string& error) = 0;
    // Ends the job. Returns false and sets `error` when it could not be completed.
    virtual bool finish(std::string& error) = 0;
};

class Machine {
public:
    virtual ~Machine() = default;

    virtual TextScreen& screen() = 0;

    // The video mode byte: 3 for an 80-column colour text mode, 7 monochrome,
    // below 2 for a 40-column mode.
    virtual int videoMode() = 0;

    // Time of day in seconds since midnight, at clock-tick resolution.
    virtual double timeOfDay() = 0;
    // Seconds since the machine started; never goes back. Drives the timer.
    virtual double elapsed() = 0;

    // Waits at most `seconds` for a key stroke and returns it, or nothing when
    // the time ran out. A wait of 0 only looks. Before blocking the machine
    // brings the screen up to date, so what was drawn is seen while it waits.
    virtual std::optional<KeyStroke> waitKeyStroke(double seconds) = 0;

    // One speaker tone; returns when it has sounded.
    virtual void tone(int hertz, double ticks) = 0;

    // Opens the printer. Returns null and sets `error` when there is none.
    virtual std::unique_ptr<PrinterJob> openPrinter(std::string& error) = 0;

    // The environment as NAME=value entries, in order.
    virtual std::vector<std::string> environment() = 0;
    // What follows the program name on the command line, as typed.
    virtual std::string commandTail() = 0;
};

// Clock ticks per second of the PC timer.
inline constexpr double kTicksPerSecond = 18.2;

}  // namespace rtaf
