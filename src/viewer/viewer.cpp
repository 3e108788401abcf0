#include "viewer/viewer.h"

#include <cerrno>

#include "book/data_files.h"
#include "platform/file.h"
#include "platform/key_codes.h"
#include "session/session.h"
#include "ui/alerts.h"
#include "ui/colours.h"
#include "ui/output.h"
#include "ui/regions.h"

namespace rtaf {

namespace {

constexpr int kBoxHeight = 15;
constexpr int kBoxWidth = 32;
constexpr int kFirstRow = 8;
constexpr int kTextColumn = 26;
constexpr std::size_t kTextWidth = 29;

// A screen width: more of a line than that is never shown.
constexpr std::size_t kLineLimit = 80;

// Reads the lines of a text file: each ends at a CR, a line feed after it
// belongs to the line end. Returns what keeps the text from being shown:
// empty when nothing does.
std::string readViewerFile(Session& s, const std::string& name, std::vector<std::string>& lines) {
    int error = 0;
    File file = openRegularFile(s.dataFile(name), error);
    if (!file) return error == ENOENT ? " is missing." : " can't be read.";
    std::string line;
    // More lines than the viewer holds: the first 106 are shown.
    while (static_cast<int>(lines.size()) < kViewerMaxLines &&
           readBoundedLine(file.get(), line, kLineLimit)) {
        lines.push_back(line);
    }
    // A failing disk: what was read is not the text.
    if (std::ferror(file.get())) return " can't be read.";
    return {};
}

void showWindow(Session& s, const std::vector<std::string>& lines, int top, int last) {
    holdClockEvent(s.traps);
    setFieldColours(s.display);
    for (int i = 0; i < kViewerWindowLines; ++i) {
        std::string line;
        if (top + i <= last) line = lines[static_cast<std::size_t>(top + i)];
        // Each row is written in full inside the frame: no tail of a longer
        // line stays behind, and no line runs over the border.
        line.resize(kTextWidth, ' ');
        printAt(s.display, line, kFirstRow + i, kTextColumn);
    }
    setNormalColours(s.display);
    releaseClockEvent(s.traps);
}

}  // namespace

int viewerDown(int top, int last) { return last > top ? top + 1 : 0; }

int viewerPageDown(int top, int last) {
    if (last - 20 > top) return top + 10;
    return std::max(last - 10, 0);
}

int viewerUp(int top) { return top > 1 ? top - 1 : 0; }
int viewerPageUp(int top) { return top > 10 ? top - 10 : 0; }

void showViewer(Session& s, int functionKey) {
    saveRegion(s.display, kBoxHeight, kBoxWidth);
    const bool help = functionKey == 1;
    const std::string title = help ? "HELP" : "INFO";
    const std::string fileName = help ? kHelpFileName : kInfoFileName;
    drawBox(s.display, kBoxHeight, kBoxWidth);
    holdClockEvent(s.traps);
    setFieldColours(s.display);
    printAt(s.display, std::string(1, '\x11') + title + '\x10', 6, 36);
    printAt(s.display, std::string(1, '\x18') + " , " + '\x19' + " , PgUp, PgDn or Esc", 19, 28);
    setNormalColours(s.display);
    releaseClockEvent(s.traps);

    std::vector<std::string> lines;
    if (const std::string problem = readViewerFile(s, fileName, lines); !problem.empty()) {
        lines = {"", "  " + fileName + problem};
    } else if (lines.empty()) {
        lines = {"", "  " + fileName + " is empty."};
    }
    const int last = static_cast<int>(lines.size()) - 1;
    int top = 0;
    showWindow(s, lines, top, last);

    const std::uint8_t ownKey = help ? scan::kF1 : scan::kF6;
    for (;;) {
        const std::string key = waitKey(s.traps);
        const auto lastByte = static_cast<std::uint8_t>(key.back());
        if (key.size() == 1 && lastByte == chr::kEsc) break;
        if (key.size() == 1 && (lastByte == ' ' || lastByte == chr::kEnter)) {
            top = viewerDown(top, last);
        } else if (lastByte == ownKey) {
            break;
        } else if (lastByte == scan::kDown) {
            top = viewerDown(top, last);
        } else if (lastByte == scan::kPgDn) {
            top = viewerPageDown(top, last);
        } else if (lastByte == scan::kUp) {
            top = viewerUp(top);
        } else if (lastByte == scan::kPgUp) {
            top = viewerPageUp(top);
        } else {
            refuseKey(s.display, "Sorry, wrong key.");
            continue;
        }
        showWindow(s, lines, top, last);
    }

    restoreRegion(s.display, kBoxHeight, kBoxWidth);
}

}  // namespace rtaf
