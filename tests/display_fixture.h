// The ui layer on the virtual machine: a display and its event traps, with
// no book and no reader behind them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "events/event_traps.h"
#include "platform/virtual/virtual_machine.h"
#include "ui/colours.h"
#include "ui/display.h"
#include "ui/output.h"

namespace rtaf::testing {

// Trims trailing blanks.
inline std::string rstrip(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

class DisplayTest : public ::testing::Test {
protected:
    DisplayTest() { display.reset(); }

    // The characters of a screen row as text, cp437 bytes unchanged.
    std::string row(int r) const { return vm.row(r); }
    // The characters of a row from column `col` (1-based), `length` of them.
    std::string text(int r, int col, int length) const {
        return vm.row(r).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(length));
    }
    std::uint8_t attr(int r, int c) const { return vm.attrAt(r, c); }

    // A blank screen in the normal colours of a scheme, with the text
    // window ending at `windowBottom`.
    void prepare(bool mono, int windowBottom) {
        display.monoFlag = mono;
        display.windowBottom = static_cast<std::int16_t>(windowBottom);
        setNormalColours(display);
        vm.screen().clear();
        restoreWindow(display);
    }

    VirtualMachine vm;
    EventTraps traps{vm};
    Display display{vm, traps};
};

}  // namespace rtaf::testing
