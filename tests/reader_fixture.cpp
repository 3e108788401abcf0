#include "reader_fixture.h"

#include "screen/colours.h"
#include "screen/output.h"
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

std::string rstrip(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace rtaf::testing
