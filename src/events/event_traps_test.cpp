/*
 * Tests the event layer on a virtual machine with no screen. Hot-key slots are defined by a shift
 * state and a scan code. readKey catches a matching key, runs the slot's handler and keeps the key
 * out of the key buffer. A periodic timer is driven by simulated time through idleWait, waitKey
 * and serviceEvents. Each test records which slots fire and the elapsed time of every tick, then
 * compares them with expected lists. Holding the clock event, or switching a source off and on,
 * decides whether a due tick runs, waits or is dropped.
 */
#include "events/event_traps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "platform/virtual/virtual_machine.h"

namespace rtaf {
namespace {

// The two-byte form readKey returns for a key no slot catches: a zero byte, then the scan code.
std::string extendedKey(std::uint8_t scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

// The event layer alone: a machine and its traps, no screen or book.
class EventTrapsTest : public ::testing::Test {
  protected:
    // The allowance is set high so that the waits below, up to a few hundred simulated seconds,
    // fit within it.
    EventTrapsTest() { vm.setIdleAllowance(1e9); }

    // The handler appends its slot number to fired, so a test sees which slots ran and in what
    // order.
    EventHandler recordSlot(int slot) {
        return [this, slot] { fired.push_back(slot); };
    }

    // The reader's eight slots: Alt+X in slots 0-3, Alt+M in slots 4-7, each
    // with plain Alt, Num Lock, Caps Lock, and both locks.
    void defineReaderSlots() {
        constexpr std::uint8_t shifts[] = {8, 40, 72, 104};
        for (int i = 0; i < 4; ++i) {
            defineHotKey(traps, i, shifts[i], scan::kAltX);
            defineHotKey(traps, 4 + i, shifts[i], scan::kAltM);
        }
        // Handlers and switching on cover all kHotKeySlots slots, after all eight definitions are
        // made.
        for (int slot = 0; slot < kHotKeySlots; ++slot) {
            onHotKey(traps, slot, recordSlot(slot));
            setHotKey(traps, slot, SourceState::On);
        }
    }

    void startTimer(double period) {
        // Each tick records the elapsed time at which its handler ran, so tests compare times, not
        // just counts.
        onTimer(traps, period, [this] { ticks.push_back(vm.elapsed()); });
        setTimer(traps, SourceState::On);
    }

    // Lets simulated time pass up to `t` through the reader's own waits.
    void advanceTo(double t) {
        while (vm.elapsed() < t) idleWait(traps, t - vm.elapsed());
    }

    VirtualMachine vm;
    // traps is built from vm, so vm must stay declared before it; member order sets construction
    // order.
    EventTraps traps{vm};
    std::vector<int> fired;
    std::vector<double> ticks;
};

TEST_F(EventTrapsTest, HotKeyMatchingIgnoresScrollLockAndInsertAndRejectsShift) {
    defineReaderSlots();
    using namespace shift;
    // For example, Alt with Num Lock, Caps Lock, Scroll Lock and Insert lands in slot 3. Scroll
    // Lock and Insert drop out, which leaves Alt with both locks.
    struct Case {
        const char* what;
        std::uint8_t shiftState;
        std::uint8_t scanCode;
        int slot;  // -1: no slot catches it, the program reads it as an extended key
    } cases[] = {
        {"Alt+X", kAlt, scan::kAltX, 0},
        {"Alt+X, Scroll Lock", kAlt | kScrollLock, scan::kAltX, 0},
        {"Alt+X, Insert", kAlt | kInsert, scan::kAltX, 0},
        {"Alt+X, Num Lock", kAlt | kNumLock, scan::kAltX, 1},
        {"Alt+X, Caps Lock", kAlt | kCapsLock, scan::kAltX, 2},
        {"Alt+X, Num and Caps Lock", kAlt | kNumLock | kCapsLock, scan::kAltX, 3},
        {"Alt+X, every lock and Insert", kAlt | kNumLock | kCapsLock | kScrollLock | kInsert,
         scan::kAltX, 3},
        {"Alt+M, Caps and Scroll Lock", kAlt | kCapsLock | kScrollLock, scan::kAltM, 6},
        {"Alt+M, Num and Caps Lock", kAlt | kNumLock | kCapsLock, scan::kAltM, 7},
        {"Alt+left Shift+X", kAlt | kLeftShift, scan::kAltX, -1},
        {"Alt+right Shift+X", kAlt | kRightShift, scan::kAltX, -1},
        {"Alt+both Shifts+X, Num Lock", kAlt | kLeftShift | kRightShift | kNumLock, scan::kAltX,
         -1},
        {"Ctrl+Alt+X", kCtrl | kAlt, scan::kAltX, -1},
        {"X's scan code without Alt", 0, scan::kAltX, -1},
        {"Alt+Z", kAlt, scanCodeOfChar('z'), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the expectation sees only this key's handler.
        fired.clear();
        vm.pressExtended(c.scanCode, c.shiftState);
        const std::string key = readKey(traps);
        if (c.slot >= 0) {
            EXPECT_EQ(key, "");
            EXPECT_EQ(fired, std::vector<int>{c.slot});
        } else {
            EXPECT_EQ(key, extendedKey(c.scanCode));
            EXPECT_TRUE(fired.empty());
        }
        // A second read must find nothing, so no case leaves a key behind for the next one.
        EXPECT_EQ(readKey(traps), "");
    }
}

TEST_F(EventTrapsTest, CaughtHotKeyNeverReachesTheKeyBuffer) {
    defineReaderSlots();
    vm.typeText("a");
    vm.pressAlt('x');
    vm.typeText("b");
    EXPECT_EQ(readKey(traps), "a");
    EXPECT_EQ(fired, std::vector<int>{0});  // run at the servicing point of that read
    // b follows a directly, because the caught Alt+X left no entry between them.
    EXPECT_EQ(readKey(traps), "b");
    EXPECT_EQ(readKey(traps), "");
    EXPECT_EQ(fired, std::vector<int>{0});
}

TEST_F(EventTrapsTest, SwitchedOffSlotLetsItsKeyThroughAsExtendedKey) {
    defineReaderSlots();
    for (int slot = 0; slot < 4; ++slot) setHotKey(traps, slot, SourceState::Off);
    vm.pressAlt('x');
    vm.pressAlt('x', shift::kNumLock | shift::kCapsLock);
    vm.pressAlt('m');
    EXPECT_EQ(readKey(traps), extendedKey(scan::kAltX));
    EXPECT_EQ(readKey(traps), extendedKey(scan::kAltX));
    EXPECT_EQ(readKey(traps), "");
    EXPECT_EQ(fired, std::vector<int>{4});  // Alt+M stays on

    // Switching the slots back on restores catching without defining them again.
    for (int slot = 0; slot < 4; ++slot) setHotKey(traps, slot, SourceState::On);
    vm.pressAlt('x', shift::kNumLock);
    EXPECT_EQ(readKey(traps), "");
    EXPECT_EQ(fired, (std::vector<int>{4, 1}));
}

TEST_F(EventTrapsTest, EitherShiftInADefinitionStandsForBoth) {
    defineHotKey(traps, 0, shift::kAlt | shift::kRightShift, scan::kF1);
    onHotKey(traps, 0, recordSlot(0));
    setHotKey(traps, 0, SourceState::On);
    // The key is pressed with left Shift only, yet it matches the definition made with right
    // Shift.
    vm.pressExtended(scan::kF1, shift::kAlt | shift::kLeftShift);
    EXPECT_EQ(readKey(traps), "");
    EXPECT_EQ(fired, std::vector<int>{0});
}

TEST_F(EventTrapsTest, FirstTickComesOnePeriodAfterSwitchingOn) {
    advanceTo(25);
    // Switched on at 25 with a period of 60, the timer ticks at 85, 145 and 205.
    startTimer(60);
    advanceTo(84.9);
    EXPECT_TRUE(ticks.empty());
    advanceTo(205);
    EXPECT_EQ(ticks, (std::vector<double>{85, 145, 205}));
}

TEST_F(EventTrapsTest, KeyWaitWakesForTicksOnTime) {
    startTimer(60);
    vm.pause(150);
    vm.typeText("k");
    // The wait runs the ticks at 60 and 120 while idle, then returns the key typed at 150.
    EXPECT_EQ(waitKey(traps), "k");
    EXPECT_EQ(ticks, (std::vector<double>{60, 120}));
}

TEST_F(EventTrapsTest, TicksDueDuringHoldRunOnceRightAfterRelease) {
    startTimer(60);
    advanceTo(50);
    holdClockEvent(traps);
    advanceTo(200);  // ticks fall due at 60, 120 and 180
    vm.pause(10);
    vm.typeText("k");
    EXPECT_EQ(waitKey(traps), "k");  // a key wait inside the hold does not run it either
    EXPECT_TRUE(ticks.empty());

    releaseClockEvent(traps);
    serviceEvents(traps);
    // The three ticks due during the hold come out as one tick at 210. The second call finds
    // nothing left to run.
    serviceEvents(traps);
    EXPECT_EQ(ticks, std::vector<double>{210});

    // The period goes on from the first tick; the release does not restart it.
    advanceTo(239.9);
    EXPECT_EQ(ticks.size(), 1u);
    // 240 is four periods after the first due tick at 60, so the schedule from switching on still
    // holds.
    advanceTo(240);
    EXPECT_EQ(ticks, (std::vector<double>{210, 240}));
}

TEST_F(EventTrapsTest, TicksWhileOffAreDropped) {
    startTimer(60);
    advanceTo(30);
    setTimer(traps, SourceState::Off);
    advanceTo(200);
    setTimer(traps, SourceState::On);
    // The ticks due at 60 to 180 came while the timer was off and are not run now.
    serviceEvents(traps);
    EXPECT_TRUE(ticks.empty());
    advanceTo(259.9);
    EXPECT_TRUE(ticks.empty());
    // 260 is one period after switching on at 200, so switching on starts the period afresh.
    advanceTo(260);
    EXPECT_EQ(ticks, std::vector<double>{260});

    // A tick remembered during a hold is forgotten when the timer goes off.
    holdClockEvent(traps);
    advanceTo(330);
    // The tick that fell due at 320 during the hold is remembered until the timer goes off.
    setTimer(traps, SourceState::Off);
    setTimer(traps, SourceState::On);
    serviceEvents(traps);
    EXPECT_EQ(ticks, std::vector<double>{260});
}

TEST_F(EventTrapsTest, HoldsDoNotNest) {
    startTimer(60);
    advanceTo(10);
    holdClockEvent(traps);  // outer
    advanceTo(20);
    holdClockEvent(traps);  // inner
    advanceTo(30);
    releaseClockEvent(traps);  // switches the timer on, outer hold or not
    advanceTo(60);
    EXPECT_EQ(ticks, std::vector<double>{60});
    // With no hold left, this release changes nothing, and the tick at 120 comes on schedule.
    releaseClockEvent(traps);
    advanceTo(120);
    EXPECT_EQ(ticks, (std::vector<double>{60, 120}));
}

}  // namespace
}  // namespace rtaf
