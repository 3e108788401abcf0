#include "app/opening.h"

#include <cerrno>

#include "app/clock.h"
#include "app/main_loop.h"
#include "app/options.h"
#include "book/book_file.h"
#include "book/data_files.h"
#include "bookmarks/bookmark_file.h"
#include "core/program_end.h"
#include "core/whole_number.h"
#include "platform/file.h"
#include "reading/block_loading.h"
#include "reading/page_view.h"
#include "session/session.h"
#include "ui/alerts.h"
#include "ui/colours.h"
#include "ui/display.h"
#include "ui/output.h"
#include "ui/prompts.h"
#include "ui/regions.h"

namespace rtaf {

namespace {

constexpr std::uint8_t kStar = 15;
constexpr std::uint8_t kPointer = 16;
constexpr std::uint8_t kFieldCell = 176;

[[noreturn]] void endRun(Session& s) {
    s.closeAllFiles();
    throw ProgramEnd{0, {}};
}

void checkVideoMode(Session& s) {
    const int videoMode = s.machine.videoMode();
    if (videoMode < 2) {
        showAlert(s.display, "Video Mode...? ");
        printAt(s.display, "SooSorrry, I'm not programmed ", s.display.windowBottom - 1, 4);
        printAt(s.display, "to test for Video/Graphic cards... ", s.display.windowBottom, 1);
        s.display.screen.newLine();
        waitOrKey(s.display, 3.0);
        printAt(s.display, "May I set the screen to 80 columns? Y/n", s.display.windowBottom, 1);
        s.display.screen.newLine();
        if (!askYesNo(s.display)) endRun(s);
        printAt(s.display, " May I use Color? Y/n ", s.display.windowBottom, 1);
        if (!askYesNo(s.display)) s.display.monoFlag = true;
    } else {
        s.display.monoFlag = videoMode == 7 || videoMode == 15;
    }
}

void setUpScreen(Session& s) {
    s.display.screen.setColourSignal(!s.display.monoFlag);
    setNormalColours(s.display);
    if (!s.display.monoFlag) s.display.screen.setBorder(kColBlue);
    releaseWindow(s.display);
    s.display.screen.clear();
    s.display.screen.setCursor(s.display.windowBottom, 1);
    hideCursor(s.display);
}

bool atEnd(std::FILE* file) {
    const int c = std::fgetc(file);
    if (c == EOF) return true;
    std::ungetc(c, file);
    return false;
}

// The greeting and the bookmark question share the bottom row, from column
// 5 to 80, with the question's answer echoed after it.
constexpr std::size_t kGreetingWidth = 76;
constexpr std::size_t kShownNameLength = 36;

// What the greeting shows of the name: a long one given on the command line
// is cut so that the question after it stays on its row.
std::string shownName(const Session& s) {
    return s.record.readerName.substr(0, std::min<std::size_t>(kShownNameLength, static_cast<std::size_t>(std::max<int>(s.record.readerNameLength, 0))));
}

void askForName(Session& s) {
    setNormalColours(s.display);
    printAt(s.display,
            "Please enter your name --" + std::string(1, static_cast<char>(kPointer)) +
                std::string(10, static_cast<char>(kFieldCell)),
            s.display.windowBottom, 5);
    showCursorAt(s.display, s.display.windowBottom, 31);
    inputField(s.display, s.record.readerName, 10, true);
}

}  // namespace

void showTitleScreen(Session& s) {
    s.display.redrawPage = false;
    const auto path = s.dataFile(kTitleFileName);
    int error = 0;
    File title = openRegularFile(path, error);
    if (!title) {
        const std::string what = error == 0 ? "cannot read the title file" : "cannot open the title file";
        throw ProgramEnd{1, "RTAF: " + what + " " + path.string() + ": " + openFailure(error)};
    }
    std::string line;
    for (int k = 0; k <= 24; ++k) {
        s.display.screen.setCursor(k + 1, 1);
        // A title line longer than the screen is cut, not wrapped.
        if (!readBoundedLine(title.get(), line, 80) || atEnd(title.get())) break;
        printAt(s.display, line, k + 1, 1);
    }
    // A title that cannot be read (a folder of that name, a failing disk)
    // ends the run like a missing one, not with an empty title screen.
    if (std::ferror(title.get())) {
        throw ProgramEnd{1, fileErrorMessage("cannot read the title file", path.string(), errno)};
    }
    flushKeys(s.traps);
    printAt(s.display, "Any key... ", s.display.windowBottom, 5);
    int row = 0;
    int col = 0;
    // The star twinkles over the title text: the cell it covers is put back as it was.
    Cell under{};
    bool starShown = false;
    for (;;) {
        do {
            row = static_cast<int>(floorOf(s.display.randomFraction() * 21)) + 4;
            col = static_cast<int>(floorOf(s.display.randomFraction() * 70)) + 5;
        } while (row < 2 || row > 22 || col < 5 || col > 75);
        setColours(s.display, scheme::kStar);
        waitOrTakeKey(s.display, 0.725);
        under = s.display.screen.at(row, col);
        printAt(s.display, std::string(1, static_cast<char>(kStar)), row, col);
        starShown = true;
        if (s.display.redrawPage) break;
        setNormalColours(s.display);
        waitOrTakeKey(s.display, 0.25);
        s.display.screen.put(row, col, under);
        starShown = false;
        if (s.display.redrawPage) break;
    }
    setNormalColours(s.display);
    if (starShown) s.display.screen.put(row, col, under);
    printAt(s.display, std::string(16, ' '), s.display.windowBottom, 1);
    title.close();
    s.display.screen.setCursor(s.display.windowBottom, 1);
    hideCursor(s.display);
}

void drawHeaderRow(Session& s) {
    holdClockEvent(s.traps);
    releaseWindow(s.display);
    setBarColours(s.display);
    printAt(s.display, std::string(80, ' '), 1, 1);
    printAt(s.display, "THE AMBER FOLIO", 1, 5);
    setNormalColours(s.display);
    restoreWindow(s.display);
    releaseClockEvent(s.traps);
}

void runOpeningSequence(Session& s) {
    checkVideoMode(s);
    readEnvironment(s);
    parseCommandLine(s);
    setUpScreen(s);
    showTitleScreen(s);
    flushKeys(s.traps);

    std::string greeting = "Welcome ";
    if (s.record.readerName.empty()) {
        greeting = "Thank you, ";
        s.record.readerNameLength = 0;
        askForName(s);
    }
    setNormalColours(s.display);
    if (s.record.readerName.empty()) {
        s.record.readerName = "Anonymous";
        s.record.readerNameLength = 9;
    } else {
        s.record.readerNameLength = static_cast<std::int16_t>(std::min<std::size_t>(s.record.readerName.size(), 32767));
        s.record.readerName = capitaliseName(s, s.record.readerName);
        std::string shown = greeting + shownName(s) + ". " + std::string(40, ' ');
        shown.resize(std::min<std::size_t>(shown.size(), kGreetingWidth));
        printAt(s.display, shown, s.display.windowBottom, 5);
        waitOrKey(s.display, 1.5);
    }

    const std::string bookmarkProblem = loadBookmark(s);
    openBookFile(s.book, s.dataFile(kBookFileName));
    if (!bookmarkProblem.empty()) {
        // Reading goes on without a bookmark; the reader is told why none is offered.
        const std::string notice = " " + bookmarkProblem + ": no book mark. ";
        printAt(s.display, notice.substr(0, 75), s.display.windowBottom, 5);
        waitOrKey(s.display, 2.0);
        printAt(s.display, std::string(std::min<std::size_t>(notice.size(), 75), ' '), s.display.windowBottom, 5);
    }
    if (s.record.bookmarkFound) {
        printAt(s.display, ", Start at book mark? <Y/n> ", s.display.windowBottom, static_cast<int>(shownName(s).size()) + 16);
        if (askYesNo(s.display)) {
            s.record.resumeAtBookmark = true;
        } else {
            s.view.chapterNumber = 0;
            s.view.pageNumber = 1;
            s.view.pageLine = 0;
        }
    }
    printAt(s.display, std::string(std::min<std::size_t>(shownName(s).size() + 51, kGreetingWidth), ' '), s.display.windowBottom, 5);
    drawHeaderRow(s);
    showStatus(s.display, std::string(kKeyLegend));
    showClock(s);
    // The first page scrolls in from the bottom. Near the end of the book
    // there are fewer lines than rows, and what the title screen left above
    // them must not show through.
    setNormalColours(s.display);
    scrollWindow(s.display, kWindowTop, kWindowLeft, s.display.windowBottom, kWindowRight, 0, s.display.screen.attribute());
    s.view.linesToDraw = 26;
    loadBlock(s);
    showForward(s);
    // The key that ended the title screen or a pause has done its work: it
    // must not ask the first reload for a line.
    s.display.redrawPage = false;
    runMainLoop(s);
}

}  // namespace rtaf
