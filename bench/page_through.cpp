// Pages through the whole book on the virtual machine, as a reader would:
// the title screen, the greeting, then PgDn until the end of the book, then
// Alt+X. Run under callgrind for an instruction count that does not depend
// on the machine's load:
//
//   valgrind --tool=callgrind page_through <folder with the book files>
//
// The folder should be a scratch copy: the reader looks for its bookmark
// file there.
#include <cstdio>
#include <exception>

#include "app/reader.h"
#include "platform/key_codes.h"
#include "platform/virtual/virtual_machine.h"
#include "session/session.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: page_through <folder with the book files>\n");
        return 2;
    }
    using namespace rtaf;
    VirtualMachine vm;
    vm.setCommandTail("Reader");
    vm.pause(1);
    vm.pressKey('x');  // leaves the title screen
    vm.pause(2);       // the greeting
    // More than enough: the book has about 13,300 lines, 23 to a window.
    constexpr int kWindows = 700;
    // Each key after a moment's wait, as typed: a key typed ahead of the
    // others would be taken in with them, and Alt+X (a hot key) acts the
    // moment it arrives.
    for (int i = 0; i < kWindows; ++i) {
        vm.pause(0.05);
        vm.pressExtended(scan::kPgDn);
    }
    vm.pause(0.05);
    vm.pressAlt('x');
    Session session(vm, argv[1]);
    try {
        const ProgramEnd end = runReader(session);
        std::printf("ended with status %d after %d PgDn; last line shown: %s\n", end.status, kWindows,
                    vm.row(24).c_str());
        return end.status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "page_through: %s\n", e.what());
        return 1;
    }
}
