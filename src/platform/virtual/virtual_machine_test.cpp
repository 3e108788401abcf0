#include "platform/virtual/virtual_machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace rtaf {
namespace {

// Polling without ever waiting is a spin whether the script is used up or a
// pause lies ahead: a pause only passes while the program waits, so a loop
// that only polls would never reach the keys after it.
TEST(VirtualMachineTest, PollingThroughAPendingPauseIsASpin) {
    struct Case {
        const char* name;
        bool pauseAhead;
    } cases[] = {{"script used up", false}, {"a pause ahead", true}};
    for (const Case& c : cases) {
        VirtualMachine vm;
        if (c.pauseAhead) {
            vm.pause(1);
            vm.pressKey('a');
        }
        // More polls in a row than any loop that does some work between them makes.
        auto pollOnly = [&vm] {
            for (long i = 0; i < 3'000'000; ++i) vm.waitKeyStroke(0);
        };
        EXPECT_THROW(pollOnly(), SpinDetected) << c.name;
    }
}

TEST(VirtualMachineTest, WaitingLetsThePausePassAndKeepsTheCountAtZero) {
    VirtualMachine vm;
    vm.pause(1);
    vm.pressKey('a');
    for (int i = 0; i < 1000; ++i) EXPECT_FALSE(vm.waitKeyStroke(0).has_value());
    EXPECT_FALSE(vm.waitKeyStroke(0.5).has_value());
    EXPECT_DOUBLE_EQ(vm.elapsed(), 0.5);
    const auto key = vm.waitKeyStroke(0.6);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->ch, 'a');
    EXPECT_DOUBLE_EQ(vm.elapsed(), 1.0);
}

TEST(VirtualMachineTest, TheKeyObserverSeesEachKeyBeforeItIsHandedOver) {
    VirtualMachine vm;
    vm.typeText("ab");
    vm.pause(1);
    vm.pressKey('c');
    std::vector<long> deliveredBefore;
    vm.setKeyObserver([&] { deliveredBefore.push_back(vm.keysDelivered()); });
    EXPECT_EQ(vm.waitKeyStroke(0)->ch, 'a');
    EXPECT_EQ(vm.waitKeyStroke(0)->ch, 'b');
    EXPECT_FALSE(vm.waitKeyStroke(0).has_value());  // the pause: no key, no call
    EXPECT_EQ(vm.waitKeyStroke(2)->ch, 'c');
    EXPECT_EQ(deliveredBefore, (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(vm.keysDelivered(), 3);
}

}  // namespace
}  // namespace rtaf
