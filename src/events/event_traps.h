// Hot keys and the periodic timer, and the one place where the reader reads
// keys and waits.
//
// A hot key is matched the moment its stroke arrives, before it reaches the
// type-ahead buffer; a matched key that is on is consumed and its handler
// marked pending. The buffer holds kTypeAheadLimit keys; keys typed beyond it
// wait behind it in order (a paste is not cut), and only a flush drops keys.
// Every arriving stroke is looked at at once, so a hot key behind a full
// buffer still acts. The timer marks its handler pending when a period has
// passed. Pending handlers run only at servicing points: every key read and
// every wait goes through this unit, so no loop can forget them. A handler
// runs to completion and never inside another handler.
//
// Waiting never spins: when nothing is pending the reader blocks on the
// machine until a key arrives or the next timer tick falls due.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/machine.h"

namespace rtaf {

// What a hot key or the timer runs; the reader binds its own operations.
using EventHandler = std::function<void()>;

enum class SourceState { Off, On, Held };

struct HotKeySlot {
    std::uint8_t shiftState = 0;
    std::uint8_t scanCode = 0;
    EventHandler handler = nullptr;
    SourceState state = SourceState::Off;
    bool defined = false;
    bool pending = false;
};

struct PeriodicTimer {
    double period = 0;
    EventHandler handler = nullptr;
    SourceState state = SourceState::Off;
    bool pending = false;
    double nextDue = 0;  // machine elapsed seconds
};

inline constexpr int kHotKeySlots = 8;
// Key strokes the type-ahead buffer holds; hot keys never wait in it.
inline constexpr std::size_t kTypeAheadLimit = 15;
// Key strokes that may wait behind a full buffer, about what a terminal's own
// input queue holds; a flood beyond that is dropped.
inline constexpr std::size_t kHeldKeysLimit = 4096;

struct EventTraps {
    explicit EventTraps(Machine& m) : machine(m) {}
    EventTraps(const EventTraps&) = delete;
    EventTraps& operator=(const EventTraps&) = delete;
    // Forgets every key, slot and timer setting, as at the start of a run.
    void reset();

    Machine& machine;
    std::array<HotKeySlot, kHotKeySlots> slots{};
    PeriodicTimer timer;
    std::deque<KeyStroke> typeAhead;
    std::deque<KeyStroke> heldKeys;  // typed while typeAhead was full, oldest first
    bool inHandler = false;
};

// Scroll Lock and Insert never matter; either Shift counts as both.
std::uint8_t normaliseShiftState(std::uint8_t shiftState);

void defineHotKey(EventTraps& traps, int slot, std::uint8_t shiftState, std::uint8_t scanCode);
void onHotKey(EventTraps& traps, int slot, EventHandler handler);
void setHotKey(EventTraps& traps, int slot, SourceState state);
void onTimer(EventTraps& traps, double period, EventHandler handler);
void setTimer(EventTraps& traps, SourceState state);
void holdClockEvent(EventTraps& traps);
void releaseClockEvent(EventTraps& traps);

// A servicing point: takes in every key stroke that has arrived, then runs
// the pending handlers.
void serviceEvents(EventTraps& traps);

// Reads a key without waiting, in the PC form: empty when none is waiting,
// one character, or a zero byte followed by the scan code.
std::string readKey(EventTraps& traps);
// Waits for a key, servicing events meanwhile.
std::string waitKey(EventTraps& traps);
// Blocks for at most `seconds` (or until the next timer tick or a key stroke),
// then services events. The building block of every wait.
void idleWait(EventTraps& traps, double seconds);
// Services events and tells whether a key waits in the type-ahead buffer,
// leaving it there.
bool keyWaiting(EventTraps& traps);
// Empties the type-ahead buffer and drops every key the machine holds;
// hot keys among them still act.
void flushKeys(EventTraps& traps);

}  // namespace rtaf
