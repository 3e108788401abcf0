// A machine for tests: key strokes come from a script, time is simulated and
// advances only while the program waits, tones and printed lines are recorded.
// A 3-second wait costs no real time, and the same script always gives the
// same run.
//
// When the script is used up the machine lets the program go on waiting for a
// little simulated time (so a pending message or pause can end) and then
// throws ScriptExhausted, which ends the run for the test.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace rtaf {

struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

// Thrown when the program polls without waiting many times in a row with no
// key to read (the script used up, or a pause that only waiting lets pass):
// a loop that spins instead of blocking.
struct SpinDetected : std::runtime_error {
    SpinDetected() : std::runtime_error("program polls without ever waiting") {}
};

struct RecordedTone {
    int hertz;
    double ticks;
};

class VirtualMachine : public Machine {
public:
    VirtualMachine();

    // --- scripting ---
    void typeText(std::string_view text);           // ordinary characters
    void pressKey(std::uint8_t ch);                  // one ordinary key (13 Enter, 27 Esc ...)
    void pressExtended(std::uint8_t scan, std::uint8_t shiftState = 0);
    void pressAlt(char letter, std::uint8_t extraShift = 0);  // Alt+letter
    void pressStroke(KeyStroke stroke);
    void pause(double seconds);                      // simulated time passes before the next key
    bool scriptEmpty() const { return script_.empty(); }
    // Simulated time the program may still wait once the script is used up.
    void setIdleAllowance(double seconds) { idleAllowance_ = seconds; }
    // Called each time a scripted key stroke is about to be handed to the
    // program, so a test can look at the state the previous keys left behind.
    // The observer may throw to stop the run.
    void setKeyObserver(std::function<void()> observer) { keyObserver_ = std::move(observer); }
    // Key strokes handed to the program so far.
    long keysDelivered() const { return keysDelivered_; }

    // --- settings ---
    void setTimeOfDay(double secondsSinceMidnight);
    void setVideoMode(int mode) { videoMode_ = mode; }
    void setEnvironment(std::vector<std::string> entries) { environment_ = std::move(entries); }
    void setCommandTail(std::string tail) { commandTail_ = std::move(tail); }
    void setPrinterFailure(std::string error) { printerError_ = std::move(error); }

    // --- observations ---
    const std::vector<RecordedTone>& tones() const { return tones_; }
    const std::vector<std::string>& printedLines() const { return printed_; }
    std::string row(int r) const { return screen_.rowText(r); }   // cp437 bytes of a row
    std::uint8_t attrAt(int r, int c) const { return screen_.at(r, c).attr; }

    // --- Machine ---
    TextScreen& screen() override { return screen_; }
    int videoMode() override { return videoMode_; }
    double timeOfDay() override;
    double elapsed() override { return elapsed_; }
    std::optional<KeyStroke> waitKeyStroke(double seconds) override;
    void tone(int hertz, double ticks) override;
    std::unique_ptr<PrinterJob> openPrinter(std::string& error) override;
    std::vector<std::string> environment() override { return environment_; }
    std::string commandTail() override { return commandTail_; }

private:
    struct ScriptItem {
        bool isPause = false;
        double seconds = 0;
        KeyStroke stroke;
    };
    class Printer;

    TextScreen screen_;
    std::deque<ScriptItem> script_;
    double startOfDay_ = 10 * 3600.0;
    double elapsed_ = 0;
    double idleAllowance_ = 10.0;
    double idleUsed_ = 0;
    long emptyPolls_ = 0;
    long keysDelivered_ = 0;
    std::function<void()> keyObserver_;
    int videoMode_ = 3;
    std::vector<std::string> environment_;
    std::string commandTail_;
    std::string printerError_;
    std::vector<RecordedTone> tones_;
    std::vector<std::string> printed_;
};

}  // namespace rtaf
