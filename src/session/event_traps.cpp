/*
 * Polls the machine for keystrokes and timer ticks, turning hot keys and ticks into handler calls
 * and all other keys into a type-ahead queue. acceptStroke only marks a matching On slot pending;
 * other strokes go to the type-ahead buffer or, once it is full or backed up, to a held-keys
 * overflow. serviceEvents drains the machine, checks the timer and runs pending handlers, and
 * every read and wait entry point goes through it. Handlers never nest: inHandler stops
 * runPendingHandlers while one runs, so a handler that reads keys only queues further events.
 */
#include "session/event_traps.h"

#include <algorithm>
#include <limits>

#include "session/session.h"

namespace rtaf {

namespace {

void acceptStroke(Session& s, const KeyStroke& stroke) {
    EventTraps& traps = s.traps;
    if (stroke.ch == 0) {
        const std::uint8_t shiftState = normaliseShiftState(stroke.shiftState);
        for (HotKeySlot& slot : traps.slots) {
            // Only extended keys (ch 0) can be hot keys; the stroke's shift state is normalised as
            // defineHotKey normalised the slot's.
            if (!slot.defined || slot.shiftState != shiftState || slot.scanCode != stroke.scan)
                continue;
            if (slot.state == SourceState::On) {
                slot.pending = true;
                return;
            }
            break;  // the first matching slot decides; off means "an ordinary key"
        }
    }
    // While any key is held, new strokes queue behind it so key order is kept; a stroke arriving
    // when both queues are full is dropped.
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

void checkTimer(Session& s) {
    PeriodicTimer& timer = s.traps.timer;
    if (timer.state == SourceState::Off || timer.period <= 0) return;
    const double now = s.machine.elapsed();
    if (now < timer.nextDue) return;
    // After a stall, nextDue steps past now by whole periods: period 1, nextDue 10 and now 12.5
    // give one pending tick and nextDue 13.
    timer.pending = true;  // at most one tick is remembered
    while (timer.nextDue <= now) timer.nextDue += timer.period;
}

void runPendingHandlers(Session& s) {
    EventTraps& traps = s.traps;
    if (traps.inHandler) return;
    // The guard clears inHandler when its scope ends, even if the handler throws.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    };
    for (HotKeySlot& slot : traps.slots) {
        if (slot.pending && slot.state == SourceState::On && slot.handler) {
            slot.pending = false;
            Guard guard(traps.inHandler);
            slot.handler(s);
        }
    }
    // A tick pending while the timer is Held is not run and stays pending until the timer is On
    // again.
    if (traps.timer.pending && traps.timer.state == SourceState::On && traps.timer.handler) {
        traps.timer.pending = false;
        Guard guard(traps.inHandler);
        traps.timer.handler(s);
    }
}

double secondsToNextTick(Session& s) {
    const PeriodicTimer& timer = s.traps.timer;
    // A Held or Off timer sets no deadline, so idleWait waits only for a key or its own limit.
    if (timer.state != SourceState::On || timer.period <= 0)
        return std::numeric_limits<double>::infinity();
    return std::max(0.0, timer.nextDue - s.machine.elapsed());
}

}  // namespace

std::uint8_t normaliseShiftState(std::uint8_t shiftState) {
    // Scroll Lock and Insert are ignored, and either Shift sets both Shift bits, so one slot
    // serves Left and Right Shift.
    shiftState &= static_cast<std::uint8_t>(~(shift::kScrollLock | shift::kInsert));
    if (shiftState & (shift::kLeftShift | shift::kRightShift))
        shiftState |= shift::kLeftShift | shift::kRightShift;
    return shiftState;
}

void defineHotKey(Session& s, int slot, std::uint8_t shiftState, std::uint8_t scanCode) {
    HotKeySlot& target = s.traps.slots.at(static_cast<std::size_t>(slot));
    target.shiftState = normaliseShiftState(shiftState);
    target.scanCode = scanCode;
    target.defined = true;
}

void onHotKey(Session& s, int slot, EventHandler handler) {
    s.traps.slots.at(static_cast<std::size_t>(slot)).handler = handler;
}

void setHotKey(Session& s, int slot, SourceState state) {
    HotKeySlot& target = s.traps.slots.at(static_cast<std::size_t>(slot));
    // Held is stored as On for hot keys.
    target.state = state == SourceState::Held ? SourceState::On : state;
    if (target.state == SourceState::Off) target.pending = false;
}

void onTimer(Session& s, double period, EventHandler handler) {
    s.traps.timer.period = period;
    s.traps.timer.handler = handler;
}

void setTimer(Session& s, SourceState state) {
    PeriodicTimer& timer = s.traps.timer;
    // Only a switch-on from Off restarts the period; going from Held to On keeps the schedule and
    // any pending tick.
    if (timer.state == SourceState::Off && state != SourceState::Off) {
        timer.nextDue = s.machine.elapsed() + timer.period;
        timer.pending = false;
    }
    if (state == SourceState::Off) timer.pending = false;
    timer.state = state;
}

// Holds do not nest: every release switches the timer on again.
void holdClockEvent(Session& s) {
    if (s.traps.timer.state != SourceState::Off) {
        // A tick already due is marked pending before the hold; it runs after releaseClockEvent.
        checkTimer(s);
        s.traps.timer.state = SourceState::Held;
    }
}

void releaseClockEvent(Session& s) {
    if (s.traps.timer.state != SourceState::Off) s.traps.timer.state = SourceState::On;
}

void serviceEvents(Session& s) {
    // Held keys move first, so strokes taken from the machine land behind them.
    refillTypeAhead(s.traps);
    while (auto stroke = s.machine.waitKeyStroke(0)) acceptStroke(s, *stroke);
    checkTimer(s);
    runPendingHandlers(s);
}

std::string readKey(Session& s) {
    serviceEvents(s);
    auto& buffer = s.traps.typeAhead;
    if (buffer.empty()) return {};
    const KeyStroke stroke = buffer.front();
    buffer.pop_front();
    refillTypeAhead(s.traps);
    if (stroke.ch != 0) return std::string(1, static_cast<char>(stroke.ch));
    // Extended keys come back as a zero byte followed by the scan code.
    return std::string{'\0', static_cast<char>(stroke.scan)};
}

std::string waitKey(Session& s) {
    for (;;) {
        std::string key = readKey(s);
        if (!key.empty()) return key;
        // Sleeps until a key or the next tick; a tick handler may run here without any key
        // arriving.
        idleWait(s, std::numeric_limits<double>::infinity());
    }
}

void idleWait(Session& s, double seconds) {
    serviceEvents(s);  // a handler due now runs before the wait, not after it
    if (!s.traps.typeAhead.empty()) return;
    // A negative request becomes zero, and the wait ends at the next tick at the latest: seconds 5
    // with a tick 0.3 s away waits 0.3.
    const double limit = std::min(std::max(seconds, 0.0), secondsToNextTick(s));
    // A day at most: a blocked reader still wakes up now and then.
    const double wait = std::min(limit, 86400.0);
    if (auto stroke = s.machine.waitKeyStroke(wait)) acceptStroke(s, *stroke);
    serviceEvents(s);
}

bool keyWaiting(Session& s) {
    serviceEvents(s);
    return !s.traps.typeAhead.empty();
}

void flushKeys(Session& s) {
    // Everything the machine holds goes too; hot keys among it still act.
    while (auto stroke = s.machine.waitKeyStroke(0)) acceptStroke(s, *stroke);
    // Queued keys are dropped, but hot keys taken above stay pending and run below, together with
    // any due tick.
    s.traps.typeAhead.clear();
    s.traps.heldKeys.clear();
    checkTimer(s);
    runPendingHandlers(s);
}

}  // namespace rtaf
