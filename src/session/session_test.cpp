/*
 * Checks that initialiseSession returns a used session to the state of a freshly made and
 * initialised one, part by part.
 */
#include "session/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/virtual/virtual_machine.h"

namespace rtaf {
namespace {

// A session is used once per run, but a test may start the reader in the same
// session again: nothing of the run before may leak into the next.
TEST(SessionTest, InitialiseForgetsWhatCameBefore) {
    // Both sessions below run on this one virtual machine.
    VirtualMachine vm;
    Session used(vm, ".");
    initialiseSession(used);
    // Each part gets changed: the display, view, record, last find, loop and book, including the
    // chapter table.
    used.display.windowBottom = 25;
    used.display.monoFlag = true;
    used.display.redrawPage = true;
    used.display.savedRows.assign(3, "abc");
    used.display.alertRowCopy = "left over";
    used.view.chapterNumber = 7;
    used.view.jumpOffset = 123;
    used.view.reloadBlock = false;
    used.record.readerName = "Somebody";
    used.lastFound.text = "amber";
    used.loop.lastKey = "q";
    used.book.lineIndex[5] = 99;
    used.book.textBlock = "text";
    used.book.chapterTable[3].title = "changed";
    // A timer handler is registered and switched on, and a typed key is serviced, so the traps
    // hold state that the reset must drop.
    onTimer(used.traps, 60, [] {});
    setTimer(used.traps, SourceState::On);
    vm.typeText("k");
    serviceEvents(used.traps);

    initialiseSession(used);

    // The expected values come from a fresh session rather than literals, so the test follows any
    // change to the start values.
    Session fresh(vm, ".");
    initialiseSession(fresh);
    EXPECT_EQ(used.display.windowBottom, fresh.display.windowBottom);
    EXPECT_EQ(used.display.monoFlag, fresh.display.monoFlag);
    EXPECT_EQ(used.display.redrawPage, fresh.display.redrawPage);
    EXPECT_EQ(used.display.savedRows, fresh.display.savedRows);
    EXPECT_EQ(used.display.alertRowCopy, fresh.display.alertRowCopy);
    EXPECT_EQ(used.view.chapterNumber, fresh.view.chapterNumber);
    EXPECT_EQ(used.view.jumpOffset, fresh.view.jumpOffset);
    EXPECT_EQ(used.view.reloadBlock, fresh.view.reloadBlock);
    EXPECT_EQ(used.record.readerName, fresh.record.readerName);
    EXPECT_EQ(used.lastFound.text, fresh.lastFound.text);
    EXPECT_EQ(used.loop.lastKey, fresh.loop.lastKey);
    EXPECT_EQ(used.book.lineIndex, fresh.book.lineIndex);
    EXPECT_EQ(used.book.textBlock, fresh.book.textBlock);
    EXPECT_EQ(used.book.chapterTable[3].title, fresh.book.chapterTable[3].title);
    // The traps are checked against fixed states instead: the timer off and the type-ahead empty.
    EXPECT_EQ(used.traps.timer.state, SourceState::Off);
    EXPECT_TRUE(used.traps.typeAhead.empty());
}

}  // namespace
}  // namespace rtaf
