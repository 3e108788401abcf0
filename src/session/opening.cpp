#include "session/opening.h"

#include <cerrno>

#include "bookmarks/bookmark_file.h"
#include "platform/file.h"
#include "screen/alerts.h"
#include "screen/colours.h"
#include "screen/output.h"
#include "screen/prompts.h"
#include "screen/regions.h"
#include "session/clock.h"
#include "session/main_loop.h"
#include "session/options.h"
#include "session/program_end.h"
#include "session/session.h"
#include "text/book_file.h"
#include "text/page_view.h"
#include "platform/whole_number.h"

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
        showAlert(s, "Video Mode...? ");
        printAt(s, "SooSorrry, I'm not programmed ", s.windowBottom - 1, 4);
        printAt(s, "to test for Video/Graphic cards... ", s.windowBottom, 1);
        s.screen.newLine();
        waitOrKey(s, 3.0);
        printAt(s, "May I set the screen to 80 columns? Y/n", s.windowBottom, 1);
        s.screen.newLine();
        if (!askYesNo(s)) endRun(s);
        printAt(s, " May I use Color? Y/n ", s.windowBottom, 1);
        if (!askYesNo(s)) s.monoFlag = true;
    } else {
        s.monoFlag = videoMode == 7 || videoMode == 15;
    }
}

void setUpScreen(Session& s) {
    s.screen.setColourSignal(!s.monoFlag);
    setNormalColours(s);
    if (!s.monoFlag) s.screen.setBorder(s.colBlue);
    releaseWindow(s);
    s.screen.clear();
    s.screen.setCursor(s.windowBottom, 1);
    hideCursor(s);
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
    return s.readerName.substr(0, std::min<std::size_t>(kShownNameLength, static_cast<std::size_t>(std::max<int>(s.readerNameLength, 0))));
}

void askForName(Session& s) {
    setNormalColours(s);
    printAt(s,
            "Please enter your name --" + std::string(1, static_cast<char>(kPointer)) +
                std::string(10, static_cast<char>(kFieldCell)),
            s.windowBottom, 5);
    showCursorAt(s, s.windowBottom, 31);
    inputField(s, s.readerName, 10, true);
}

}  // namespace

void showTitleScreen(Session& s) {
    s.redrawPage = false;
    const auto path = s.dataFile(kTitleFileName);
    int error = 0;
    File title = openRegularFile(path, error);
    if (!title) {
        const std::string what = error == 0 ? "cannot read the title file" : "cannot open the title file";
        throw ProgramEnd{1, "RTAF: " + what + " " + path.string() + ": " + openFailure(error)};
    }
    std::string line;
    for (int k = 0; k <= 24; ++k) {
        s.screen.setCursor(k + 1, 1);
        // A title line longer than the screen is cut, not wrapped.
        if (!readBoundedLine(title.get(), line, 80) || atEnd(title.get())) break;
        printAt(s, line, k + 1, 1);
    }
    // A title that cannot be read (a folder of that name, a failing disk)
    // ends the run like a missing one, not with an empty title screen.
    if (std::ferror(title.get())) {
        throw ProgramEnd{1, fileErrorMessage("cannot read the title file", path.string(), errno)};
    }
    flushKeys(s);
    printAt(s, "Any key... ", s.windowBottom, 5);
    int row = 0;
    int col = 0;
    // The star twinkles over the title text: the cell it covers is put back as it was.
    Cell under{};
    bool starShown = false;
    for (;;) {
        do {
            row = static_cast<int>(floorOf(s.randomFraction() * 21)) + 4;
            col = static_cast<int>(floorOf(s.randomFraction() * 70)) + 5;
        } while (row < 2 || row > 22 || col < 5 || col > 75);
        setColours(s, scheme::kStar);
        waitOrTakeKey(s, 0.725);
        under = s.screen.at(row, col);
        printAt(s, std::string(1, static_cast<char>(kStar)), row, col);
        starShown = true;
        if (s.redrawPage) break;
        setNormalColours(s);
        waitOrTakeKey(s, 0.25);
        s.screen.put(row, col, under);
        starShown = false;
        if (s.redrawPage) break;
    }
    setNormalColours(s);
    if (starShown) s.screen.put(row, col, under);
    printAt(s, std::string(16, ' '), s.windowBottom, 1);
    title.close();
    s.screen.setCursor(s.windowBottom, 1);
    hideCursor(s);
}

void drawHeaderRow(Session& s) {
    holdClockEvent(s);
    releaseWindow(s);
    setBarColours(s);
    printAt(s, std::string(80, ' '), 1, 1);
    printAt(s, "THE AMBER FOLIO", 1, 5);
    setNormalColours(s);
    restoreWindow(s);
    releaseClockEvent(s);
}

void runOpeningSequence(Session& s) {
    checkVideoMode(s);
    readEnvironment(s);
    parseCommandLine(s);
    setUpScreen(s);
    showTitleScreen(s);
    flushKeys(s);

    std::string greeting = "Welcome ";
    if (s.readerName.empty()) {
        greeting = "Thank you, ";
        s.readerNameLength = 0;
        askForName(s);
    }
    setNormalColours(s);
    if (s.readerName.empty()) {
        s.readerName = "Anonymous";
        s.readerNameLength = 9;
    } else {
        s.readerNameLength = static_cast<std::int16_t>(std::min<std::size_t>(s.readerName.size(), 32767));
        s.readerName = capitaliseName(s, s.readerName);
        std::string shown = greeting + shownName(s) + ". " + std::string(40, ' ');
        shown.resize(std::min<std::size_t>(shown.size(), kGreetingWidth));
        printAt(s, shown, s.windowBottom, 5);
        waitOrKey(s, 1.5);
    }

    const std::string bookmarkProblem = loadBookmark(s);
    openBookFile(s);
    if (!bookmarkProblem.empty()) {
        // Reading goes on without a bookmark; the reader is told why none is offered.
        const std::string notice = " " + bookmarkProblem + ": no book mark. ";
        printAt(s, notice.substr(0, 75), s.windowBottom, 5);
        waitOrKey(s, 2.0);
        printAt(s, std::string(std::min<std::size_t>(notice.size(), 75), ' '), s.windowBottom, 5);
    }
    if (s.bookmarkFound) {
        printAt(s, ", Start at book mark? <Y/n> ", s.windowBottom, static_cast<int>(shownName(s).size()) + 16);
        if (askYesNo(s)) {
            s.resumeAtBookmark = true;
        } else {
            s.chapterNumber = 0;
            s.pageNumber = 1;
            s.pageLine = 0;
        }
    }
    printAt(s, std::string(std::min<std::size_t>(shownName(s).size() + 51, kGreetingWidth), ' '), s.windowBottom, 5);
    drawHeaderRow(s);
    showStatus(s, std::string(s.keyLegend));
    showClock(s);
    // The first page scrolls in from the bottom. Near the end of the book
    // there are fewer lines than rows, and what the title screen left above
    // them must not show through.
    setNormalColours(s);
    scrollWindow(s, s.windowTop, s.windowLeft, s.windowBottom, s.windowRight, 0, s.screen.attribute());
    s.linesToDraw = 26;
    loadBlock(s);
    showForward(s);
    // The key that ended the title screen or a pause has done its work: it
    // must not ask the first reload for a line.
    s.redrawPage = false;
    runMainLoop(s);
}

}  // namespace rtaf
