#include "session/command_keys.h"

#include "bookmarks/quit_dialog.h"
#include "platform/key_codes.h"
#include "screen/output.h"
#include "session/main_loop.h"
#include "session/session.h"

namespace rtaf {

namespace {
void quitAction(Session& s, int) { quitDialog(s); }
}  // namespace

void installCommandKeys(Session& s) {
    addCommandKey(s, std::string(1, static_cast<char>(chr::kEsc)), quitAction);
    addCommandKey(s, "q", quitAction);
    addCommandKey(s, "Q", quitAction);
}

void handleFunctionKey(Session& s, int n) {
    s.functionKey = static_cast<std::int16_t>(n);
    s.linesToDraw = static_cast<std::int16_t>(s.jumpOffset > 1 ? s.windowBottom - 1 : 1);
    if (s.windowBottom == 24) showStatus(s, std::string(s.keyLegend));
    showCurrentChapter(s);
}

}  // namespace rtaf
