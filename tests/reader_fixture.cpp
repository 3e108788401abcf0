/*
 * Test helpers that open the book from the session's folder and set the reading view's colours and
 * text window; startReadingView then sets the line count, loads a block and draws forward.
 */
#include "reader_fixture.h"

#include "book/book_file.h"
#include "book/data_files.h"
#include "reading/block_loading.h"
#include "reading/page_view.h"
#include "ui/colours.h"
#include "ui/output.h"

namespace rtaf::testing {

void openReadingView(Session& s) {
    openBookFile(s.book, s.dataFile(kBookFileName));
    setNormalColours(s.display);
    restoreWindow(s.display);
}

void startReadingView(Session& s) {
    openReadingView(s);
    s.view.linesToDraw = 26;
    loadBlock(s);
    showForward(s);
}

}  // namespace rtaf::testing
