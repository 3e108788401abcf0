/*
 * A scripted test machine. waitKeyStroke takes key strokes and pauses off a queue. Simulated time
 * in elapsed_ moves only through waits and tones, and the time of day is derived from it. A count
 * of zero-length polls in a row catches a loop that spins, and an idle allowance limits how long
 * the program may wait once the script is used up. Printing goes through a nested job that appends
 * to the machine's printed lines unless a printer failure is set.
 */
#include "platform/virtual/virtual_machine.h"

#include <cctype>
#include <cmath>

#include "platform/key_codes.h"

namespace rtaf {

namespace {
// The number of zero-length polls allowed in a row before SpinDetected is thrown. A delivered key
// or any wait longer than zero resets the count.
constexpr long kSpinLimit = 2'000'000;
}

class VirtualMachine::Printer : public PrinterJob {
public:
    Printer(VirtualMachine& vm) : vm_(vm) {}
    bool printLine(std::string_view line, std::string& error) override {
        // The failure is checked on every line, so a failure set after the job opened makes the
        // later lines fail.
        if (!vm_.printerError_.empty()) {
            error = vm_.printerError_;
            return false;
        }
        vm_.printed_.emplace_back(line);
        return true;
    }
    bool finish(std::string&) override { return true; }

private:
    VirtualMachine& vm_;
};

VirtualMachine::VirtualMachine() = default;

void VirtualMachine::typeText(std::string_view text) {
    for (char c : text) pressKey(static_cast<std::uint8_t>(c));
}

void VirtualMachine::pressKey(std::uint8_t ch) {
    pressStroke(KeyStroke{ch, scanCodeOfChar(ch), 0});
}

void VirtualMachine::pressExtended(std::uint8_t scan, std::uint8_t shiftState) {
    pressStroke(KeyStroke{0, scan, shiftState});
}

void VirtualMachine::pressAlt(char letter, std::uint8_t extraShift) {
    pressStroke(KeyStroke{0, scanCodeOfChar(static_cast<std::uint8_t>(letter)),
                          static_cast<std::uint8_t>(shift::kAlt | extraShift)});
}

void VirtualMachine::pressStroke(KeyStroke stroke) {
    ScriptItem item;
    item.stroke = stroke;
    script_.push_back(item);
}

void VirtualMachine::pause(double seconds) {
    ScriptItem item;
    item.isPause = true;
    item.seconds = seconds;
    script_.push_back(item);
}

void VirtualMachine::setTimeOfDay(double secondsSinceMidnight) {
    // Stores an offset so that startOfDay_ + elapsed_ equals the given time now. For example,
    // setting 3600 at elapsed 5 s stores 3595.
    startOfDay_ = secondsSinceMidnight - elapsed_;
}

double VirtualMachine::timeOfDay() {
    double t = std::fmod(startOfDay_ + elapsed_, 86400.0);
    // fmod keeps the sign of its argument, so a start set below zero such as -10 comes out as -10
    // and is moved to 86390.
    if (t < 0) t += 86400.0;
    // The PC clock only moves in whole ticks.
    return std::floor(t * kTicksPerSecond) / kTicksPerSecond;
}

std::optional<KeyStroke> VirtualMachine::waitKeyStroke(double seconds) {
    if (seconds < 0) seconds = 0;
    if (seconds > 0) emptyPolls_ = 0;  // a wait, however short, is not a spin
    while (!script_.empty()) {
        ScriptItem& front = script_.front();
        if (!front.isPause) {
            if (keyObserver_) keyObserver_();
            KeyStroke stroke = front.stroke;
            script_.pop_front();
            emptyPolls_ = 0;
            ++keysDelivered_;
            return stroke;
        }
        if (seconds == 0 && front.seconds > 0) {
            // A pause only passes while the program waits: polling through it
            // without ever waiting is a spin as much as polling an empty script.
            if (++emptyPolls_ > kSpinLimit) throw SpinDetected();
            return std::nullopt;
        }
        // A pause no longer than the time left is used up and the loop moves on to the next item
        // with the rest. Otherwise the pause shrinks by the wait: pause(1) then a wait of 0.5
        // leaves 0.5 of the pause and adds 0.5 to elapsed_.
        if (front.seconds <= seconds) {
            elapsed_ += front.seconds;
            seconds -= front.seconds;
            script_.pop_front();
            continue;
        }
        front.seconds -= seconds;
        elapsed_ += seconds;
        return std::nullopt;
    }
    if (seconds == 0) {
        if (++emptyPolls_ > kSpinLimit) throw SpinDetected();
        return std::nullopt;
    }
    // Once the script is used up, each wait counts against the allowance. The wait that would go
    // past it throws, and it does not advance time.
    if (idleUsed_ + seconds > idleAllowance_) throw ScriptExhausted();
    idleUsed_ += seconds;
    elapsed_ += seconds;
    return std::nullopt;
}

void VirtualMachine::tone(int hertz, double ticks) {
    tones_.push_back(RecordedTone{hertz, ticks});
    // A tone takes simulated time as long as it sounds, so the time of day moves on as it would
    // after a real beep.
    elapsed_ += ticks / kTicksPerSecond;
}

std::unique_ptr<PrinterJob> VirtualMachine::openPrinter(std::string& error) {
    if (!printerError_.empty()) {
        error = printerError_;
        return nullptr;
    }
    return std::make_unique<Printer>(*this);
}

}  // namespace rtaf
