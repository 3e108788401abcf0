#include "reader_fixture.h"

#include "screen/colours.h"
#include "screen/output.h"
#include "session/reader.h"
#include "text/book_file.h"
#include "text/page_view.h"

namespace rtaf::testing {

void openReadingView(Session& s) {
    openBookFile(s);
    setNormalColours(s);
    restoreWindow(s);
}

void startReadingView(Session& s) {
    openReadingView(s);
    s.linesToDraw = 26;
    loadBlock(s);
    showForward(s);
}

void scriptOpening(VirtualMachine& vm, const std::string& commandTail) {
    vm.setCommandTail(commandTail);
    vm.pause(1);
    vm.pressKey('x');
    vm.pause(3);
}

std::optional<ProgramEnd> runUntilScriptEnds(Session& s) {
    try {
        return runReader(s);
    } catch (const ScriptExhausted&) {
        return std::nullopt;
    }
}

std::string rstrip(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace rtaf::testing
