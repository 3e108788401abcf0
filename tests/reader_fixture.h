// A session on the virtual machine, in a scratch folder of its own, and the
// reading view opened in it: the fixture of the reading view and the dialogs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/program_end.h"
#include "display_fixture.h"
#include "platform/virtual/virtual_machine.h"
#include "scratch_folder.h"
#include "session/session.h"

namespace rtaf::testing {

class ReaderTest : public ::testing::Test {
protected:
    ReaderTest() : session(vm, folder.path()) { initialiseSession(session); }

    // The characters of a screen row as text, cp437 bytes unchanged.
    std::string row(int r) const { return vm.row(r); }
    // The characters of a row from column `col` (1-based), `length` of them.
    std::string text(int r, int col, int length) const {
        return vm.row(r).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(length));
    }
    std::uint8_t attr(int r, int c) const { return vm.attrAt(r, c); }

    ScratchFolder folder;
    VirtualMachine vm;
    Session session;
};

// Opens the book in the session's folder with the reading view's colours and
// text window, as the opening sequence leaves them.
void openReadingView(Session& s);

// openReadingView, then the first display as the opening sequence draws it:
// header row left alone, 26 lines from the start of the text.
void startReadingView(Session& s);

}  // namespace rtaf::testing
