/*
 * Key strokes from the machine pass through hot-key matching into the type-ahead buffer, or into
 * the held queue behind it. The timer marks one pending tick per check in which its time has come,
 * and pending handlers run only from serviceEvents and flushKeys. Every read and wait calls
 * serviceEvents, which moves held keys up, drains every stroke the machine has ready, checks the
 * timer and then runs handlers; a guard keeps one handler from running inside another. A held
 * clock still records ticks but runs none until release, and switching a source off drops its
 * pending mark.
 */
#include "events/event_traps.h"

#include <algorithm>
#include <limits>


namespace rtaf {

namespace {

// Only strokes with ch 0 (extended keys) can be hot keys; the stroke's shift state is normalised
// the same way as the slot's, so either Shift matches.
void acceptStroke(EventTraps& traps, const KeyStroke& stroke) {
    if (stroke.ch == 0) {
        const std::uint8_t shiftState = normaliseShiftState(stroke.shiftState);
        for (HotKeySlot& slot : traps.slots) {
            if (!slot.defined || slot.shiftState != shiftState || slot.scanCode != stroke.scan)
                continue;
            if (slot.state == SourceState::On) {
                slot.pending = true;
                return;
            }
            break;  // the first matching slot decides; off means "an ordinary key"
        }
    }
    // A stroke enters the buffer only while nothing is held, so keys keep their typed order; once
    // heldKeys reaches kHeldKeysLimit, further strokes are dropped.
    if (traps.heldKeys.empty() && traps.typeAhead.size() < kTypeAheadLimit) {
        traps.typeAhead.push_back(stroke);
    } else if (traps.heldKeys.size() < kHeldKeysLimit) {
        traps.heldKeys.push_back(stroke);
    }
}

// Moves held keys into the buffer as far as there is room.
void refillTypeAhead(EventTraps& traps) {
    while (!traps.heldKeys.empty() && traps.typeAhead.size() < kTypeAheadLimit) {
        traps.typeAhead.push_back(traps.heldKeys.front());
        traps.heldKeys.pop_front();
    }
}

// This runs while Held too, so ticks during a hold are noted. nextDue moves in whole periods: with
// period 1 and nextDue 5, a check at 7.3 leaves one pending tick and moves nextDue to 8.
void checkTimer(EventTraps& traps) {
    PeriodicTimer& timer = traps.timer;
    if (timer.state == SourceState::Off || timer.period <= 0) return;
    const double now = traps.machine.elapsed();
    if (now < timer.nextDue) return;
    timer.pending = true;  // at most one tick is remembered
    while (timer.nextDue <= now) timer.nextDue += timer.period;
}

void runPendingHandlers(EventTraps& traps) {
    // A handler that reads a key or waits comes back here; this check stops it from starting
    // another handler, whose pending mark waits for a later servicing point.
    if (traps.inHandler) return;
    // Clears inHandler even when a handler throws, for instance a ProgramEnd.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    };
    for (HotKeySlot& slot : traps.slots) {
        if (slot.pending && slot.state == SourceState::On && slot.handler) {
            // The mark is cleared before the call, so a press during the handler counts as a new
            // one.
            slot.pending = false;
            Guard guard(traps.inHandler);
            slot.handler();
        }
    }
    // A held timer's tick stays pending; only On runs it.
    if (traps.timer.pending && traps.timer.state == SourceState::On && traps.timer.handler) {
        traps.timer.pending = false;
        Guard guard(traps.inHandler);
        traps.timer.handler();
    }
}

// Infinity when no tick is coming, so idleWait is bounded only by its own seconds; a tick already
// past due gives 0, not a negative wait.
double secondsToNextTick(EventTraps& traps) {
    const PeriodicTimer& timer = traps.timer;
    if (timer.state != SourceState::On || timer.period <= 0)
        return std::numeric_limits<double>::infinity();
    return std::max(0.0, timer.nextDue - traps.machine.elapsed());
}

}  // namespace

void EventTraps::reset() {
    slots = {};
    timer = {};
    typeAhead.clear();
    heldKeys.clear();
    inHandler = false;
}

// Scroll Lock and Insert bits are cleared first; then left Shift alone becomes both Shift bits, so
// a slot defined with right Shift matches either key.
std::uint8_t normaliseShiftState(std::uint8_t shiftState) {
    shiftState &= static_cast<std::uint8_t>(~(shift::kScrollLock | shift::kInsert));
    if (shiftState & (shift::kLeftShift | shift::kRightShift))
        shiftState |= shift::kLeftShift | shift::kRightShift;
    return shiftState;
}

void defineHotKey(EventTraps& traps, int slot, std::uint8_t shiftState, std::uint8_t scanCode) {
    // at() throws std::out_of_range for a slot outside 0..7 instead of writing past the array.
    HotKeySlot& target = traps.slots.at(static_cast<std::size_t>(slot));
    target.shiftState = normaliseShiftState(shiftState);
    target.scanCode = scanCode;
    target.defined = true;
}

void onHotKey(EventTraps& traps, int slot, EventHandler handler) {
    traps.slots.at(static_cast<std::size_t>(slot)).handler = std::move(handler);
}

void setHotKey(EventTraps& traps, int slot, SourceState state) {
    HotKeySlot& target = traps.slots.at(static_cast<std::size_t>(slot));
    // A hot-key slot is never Held; asking for Held switches it on.
    target.state = state == SourceState::Held ? SourceState::On : state;
    if (target.state == SourceState::Off) target.pending = false;
}

void onTimer(EventTraps& traps, double period, EventHandler handler) {
    traps.timer.period = period;
    traps.timer.handler = std::move(handler);
}

void setTimer(EventTraps& traps, SourceState state) {
    PeriodicTimer& timer = traps.timer;
    // Switching on from Off starts a full period from now and drops a stale tick; going from Held
    // to On keeps the schedule.
    if (timer.state == SourceState::Off && state != SourceState::Off) {
        timer.nextDue = traps.machine.elapsed() + timer.period;
        timer.pending = false;
    }
    if (state == SourceState::Off) timer.pending = false;
    timer.state = state;
}

// Holds do not nest: every release switches the timer on again.
void holdClockEvent(EventTraps& traps) {
    // A tick already due is marked pending now and runs only after the release.
    if (traps.timer.state != SourceState::Off) {
        checkTimer(traps);
        traps.timer.state = SourceState::Held;
    }
}

void releaseClockEvent(EventTraps& traps) {
    // A timer that was Off when held stays off.
    if (traps.timer.state != SourceState::Off) traps.timer.state = SourceState::On;
}

void serviceEvents(EventTraps& traps) {
    // Held keys move up first, so they stay ahead of strokes arriving now.
    refillTypeAhead(traps);
    while (auto stroke = traps.machine.waitKeyStroke(0)) acceptStroke(traps, *stroke);
    checkTimer(traps);
    runPendingHandlers(traps);
}

std::string readKey(EventTraps& traps) {
    serviceEvents(traps);
    auto& buffer = traps.typeAhead;
    if (buffer.empty()) return {};
    const KeyStroke stroke = buffer.front();
    buffer.pop_front();
    // Refilling after the pop lets the first held key take the freed place at once.
    refillTypeAhead(traps);
    if (stroke.ch != 0) return std::string(1, static_cast<char>(stroke.ch));
    return std::string{'\0', static_cast<char>(stroke.scan)};
}

std::string waitKey(EventTraps& traps) {
    for (;;) {
        std::string key = readKey(traps);
        if (!key.empty()) return key;
        // An infinite limit leaves idleWait bounded by the next tick and its one-day cap.
        idleWait(traps, std::numeric_limits<double>::infinity());
    }
}

void idleWait(EventTraps& traps, double seconds) {
    serviceEvents(traps);  // a handler due now runs before the wait, not after it
    // A key already waiting ends the wait at once.
    if (!traps.typeAhead.empty()) return;
    // With seconds 5 and a tick due in 0.3 s, the wait is 0.3 s; a negative seconds gives no wait.
    const double limit = std::min(std::max(seconds, 0.0), secondsToNextTick(traps));
    // A day at most: a blocked reader still wakes up now and then.
    const double wait = std::min(limit, 86400.0);
    // At most one stroke is taken while blocked; the serviceEvents after it drains the rest and
    // runs whatever the stroke or the tick made pending.
    if (auto stroke = traps.machine.waitKeyStroke(wait)) acceptStroke(traps, *stroke);
    serviceEvents(traps);
}

bool keyWaiting(EventTraps& traps) {
    serviceEvents(traps);
    return !traps.typeAhead.empty();
}

void flushKeys(EventTraps& traps) {
    // Everything the machine holds goes too; hot keys among it still act.
    while (auto stroke = traps.machine.waitKeyStroke(0)) acceptStroke(traps, *stroke);
    // Hot keys were matched in acceptStroke before the clear, so their pending marks survive and
    // run below.
    traps.typeAhead.clear();
    traps.heldKeys.clear();
    checkTimer(traps);
    runPendingHandlers(traps);
}

}  // namespace rtaf
